// The design-time values of the tool's device component, applied in one place
// for every program that drives the register (the window, qnctl, benchmarks).
#pragma once

class TFiscalDevice;
class TErrContainer;
class TFDMisc;

namespace fdsetup {

// Wires the device to its error container and utility component and applies
// the stored design: TCP/IP connector address 127.0.0.1 with exitByTime on,
// model name "VR-71QN", the VR-71QN description values (no TCP/IP support,
// sales limits, packet format protocol_Type2 with TAB as answer delimiter,
// identification parameter "#", code page 1251, custom code page code 26,
// electronic cash register, Serbia). Everything else keeps its default. Then the
// VR-71QN model component (a child of the device, found with findChild) runs
// init_fCore: status bit texts, parameter codes and OPOS properties.
void applyDesignSettings(TFiscalDevice &device, TErrContainer *errors, TFDMisc *misc);

} // namespace fdsetup
