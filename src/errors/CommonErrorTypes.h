// Types shared by the error container, the catalogue and their users.
#pragma once

#include <QtGlobal>

// Language of the error texts.
enum class TErrorLanguages : quint8 { Bulgarian = 0, English = 1, Russian = 2, Romanian = 3, Poland = 4 };
