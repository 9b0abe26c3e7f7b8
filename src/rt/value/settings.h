#pragma once
// National and date settings that the value functions read. Set once at start (and by the
// runtime's Set, which forwards here); reading them is cheap and safe from any thread.
#include "rt/value/text.h"

namespace rt::settings {

// Decimal sign and thousands sign of Transform and its inverse. Defaults: ',' and '.'.
char decimalSign();
void setDecimalSign(char c);
char thousandsSign();
void setThousandsSign(char c);

// Date format of DToC/CToD as letters d, m, y and separators: "dd.mm.yyyy" (default) or
// "dd.mm.yy". Setting a format also sets the century flag from its count of 'y'.
Text dateFormat();  // as set, independent of century()
void setDateFormat(const Text& format);
// Century on shows four-digit years, off two-digit ones, whatever the format's 'y' count.
bool century();
void setCentury(bool on);
// The format in effect: dateFormat() with its year part widened or narrowed by century().
Text effectiveDateFormat();

// First year of the hundred-year window that two-digit years fall into. Default 1900; start-up
// sets the current year minus 98.
int epoch();
void setEpoch(int year);

// Decimals of computed quotients, powers and numbers whose decimals are unknown. Default 2.
int decimals();
void setDecimals(int n);

// Back to the defaults above (tests).
void resetToDefaults();

}  // namespace rt::settings
