#pragma once

// Readable Qt values in test failure messages, as every test program prints them.
#include "../../support/QtPrinters.h"
