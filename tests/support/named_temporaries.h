// SPDX-License-Identifier: MIT
#pragma once
// For its lifetime, atomic writes of the real file system take the named
// temporary that file systems without unnamed files get, on any disk.

#include "platform/file_system.h"

namespace velnor::test {

class NamedTemporariesOnly {
 public:
  NamedTemporariesOnly() { AllowUnnamedTemporaryFiles(false); }
  ~NamedTemporariesOnly() { AllowUnnamedTemporaryFiles(true); }
  NamedTemporariesOnly(const NamedTemporariesOnly&) = delete;
  NamedTemporariesOnly& operator=(const NamedTemporariesOnly&) = delete;
};

}  // namespace velnor::test
