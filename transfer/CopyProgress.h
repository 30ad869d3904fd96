// The progress title of the running copy command.
//
// RunCopyCommand begins it once the busy state has begun and ends it before
// the busy state ends. StopOrShowProgress shows each log's text on its
// clock; the copies set their fixed texts through it and have it brought up
// to date before their message boxes.
#pragma once

#include "input/ProgressTitle.h"

extern ProgressTitle g_copyTitle;
