#pragma once
// Developers' diagnostics (sizes, timings, cancels) from code that does not use Qt: written to
// standard error only while the environment variable OPALENE_DIAGNOSTICS is set to something
// other than "" or "0", and silent otherwise. Code on Qt's side logs through a logging category
// instead ("opalene.*", off below warnings unless QT_LOGGING_RULES turns it on).

namespace foundation {

bool diagnosticsEnabled();
// printf-style; one call is one line, the newline added.
void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace foundation
