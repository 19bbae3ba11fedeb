// What the system's regional settings say that the program needs: the time separator.
#pragma once

// The character between hours, minutes and seconds in the user's time format; ':' where the
// locale names none.
char RegionalTimeSeparator();
