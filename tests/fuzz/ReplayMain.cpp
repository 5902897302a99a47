// Stand-in for libFuzzer in builds without it: runs the target once on every
// file named (or found in a folder named) on the command line.
#include "FuzzCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

// Collects the regular files named, or found directly inside a named folder without going deeper,
// sorts them for a fixed run order, and feeds each whole file to the target once; a broken
// invariant aborts inside the target.
int main(int argc, char **argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code ec;
        // Passing ec keeps the check from throwing on a path that cannot be inspected; such a path
        // ends in the "no such file or folder" branch.
        if (fs::is_directory(arg, ec)) {
            for (const auto &e : fs::directory_iterator(arg))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else if (fs::is_regular_file(arg, ec)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            // Exit code 2 marks a bad command line or input, kept apart from the 0 of a finished
            // run.
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        // The extra parentheses around the first argument keep this from parsing as a function
        // declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading to the end sets both eof and fail, so only fail without eof means the read
        // stopped early.
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "%s: cannot be read\n", f.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s\n", f.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const quint8 *>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs run\n", files.size());
    return 0;
}
