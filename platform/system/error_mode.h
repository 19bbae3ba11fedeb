// The process-wide error mode: failing file operations report to their caller, never in a box.
#pragma once

// Asks the system not to show its own boxes for critical errors (such as a drive that is not
// ready), so that the failing file operation simply returns an error to the program.
void SetCriticalErrorMode();
