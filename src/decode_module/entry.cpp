// SPDX-License-Identifier: MIT
// The one symbol the decoders' module exports; everything else in it,
// the decoding libraries' users included, stays inside.

#include "decode/module.h"

extern "C" __attribute__((visibility("default"))) const velnor::decode::CModuleEntry* velnor_decoders_entry() {
  static const velnor::decode::CModuleEntry entry{velnor::decode::kModuleVersion,
                                                  sizeof(velnor::decode::CDecodeOptions),
                                                  &velnor::decode::DecodeFile};
  return &entry;
}
