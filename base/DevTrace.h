// DevTrace.h: lines for developers on standard error, such as the
// button a dialog fired and the caret an edit control took, written only
// when the environment variable KVR_TRACE is set and not empty. They tell
// a user nothing, so in normal use nobody meets them.
#pragma once

// Whether KVR_TRACE asks for the lines (read once, at the first call).
bool DevTraceOn();

// Writes a printf-style line (its own line break included) to standard
// error when DevTraceOn(); otherwise nothing.
void DevTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
