// Texts of the VR-71QN status bits, in two sets.
#pragma once

#include <QString>

// The text of status bit bitIndex (0..7, 0 the least significant) of status byte byteIndex (0..7).
// Set number 1 selects the second text set, any other number the first. Indexes outside 0..7
// give an empty text.
QString statusBitText(int byteIndex, int bitIndex, int setNumber);
