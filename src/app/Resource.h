// Resource: the identifiers that the resource scripts and the code share.
#pragma once

// The program's icon: 16, 32 and 48 pixels. The lowest icon identifier, so the shell shows it
// for the executable.
#define IDI_PROGRAM 1
