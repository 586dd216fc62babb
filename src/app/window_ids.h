// SPDX-License-Identifier: MIT
#pragma once
// What a desktop needs to know of the main window without the frame behind
// it: the ids its menu, shortcuts and controls send, its timer, and its size
// and colour. The desktop talks to the frame only through IWindowClient.

#include "platform/desktop.h"

namespace velnor {

// Command and control ids.
enum : int {
  ID_CREATE_LIST = 500,
  ID_LISTS_BOX = 501,
  ID_EXCLUDE_BOX = 502,
  ID_MERGE = 503,
  ID_DELETE = 504,
  ID_MAILING_LIST = 505,
  ID_RENAME = 506,
  ID_SET_FOLDER = 507,
  ID_CANCEL = 508,
  ID_EXIT = 101,
  ID_ABOUT = 40016,
  ID_DELETE_KEY = 40017,
  ID_SET_OPTIONS = 40018,
  ID_HELP = 57667,
  ID_HELP_KEY = 57670,
  ID_OPEN_OUTPUT_FOLDER = 40019,
};

constexpr int kTimerId = 1;
constexpr int kTimerPeriodMs = 30;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr Color kBackgroundColor{60, 60, 60};

}  // namespace velnor
