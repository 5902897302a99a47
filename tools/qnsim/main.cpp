// qnsim: virtual VR-71QN register (placeholder until the simulator lands).
#include <cstdio>
int main()
{
    std::fprintf(stderr, "qnsim: not built yet\n");
    return 1;
}
