// The process-wide error mode: failing file operations report to their caller, never in a box
// and never by ending the program.
#pragma once

// Asks the system not to show its own boxes for critical errors (such as a drive that is not
// ready), so that the failing file operation simply returns an error to the program; and not to
// end the program when a write passes the file-size limit (ulimit -f), so that the write fails
// with EFBIG and the store puts the old content back.
void SetCriticalErrorMode();
