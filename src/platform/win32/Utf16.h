#pragma once
#include "base/Utf16.h"
