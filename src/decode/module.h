// SPDX-License-Identifier: MIT
#pragma once
// The decoding layer as a module of its own, loaded at run time: the
// libraries it needs (archives, PDF, mail and what they pull in) take longer
// to load than a whole scan of a small folder, so only a scan that decodes
// pays for them. The module and the programs come from one build; the entry
// says which interface it was built with, and the loader refuses another.

#include <cstddef>
#include <string>

#include "decode/decode.h"

namespace velnor::decode {

using DecodeFileFunction = bool (*)(const std::string& name, const SourceOpener& open, IStreamSink& sink,
                                    const CDecodeOptions& options);

struct CModuleEntry {
  int version;
  std::size_t options_size;  // sizeof(CDecodeOptions) as the module saw it
  DecodeFileFunction decode_file;
};

inline constexpr int kModuleVersion = 3;
// The module's one exported symbol, a function returning its entry.
inline constexpr const char* kModuleEntrySymbol = "velnor_decoders_entry";
using ModuleEntryFunction = const CModuleEntry* (*)();

}  // namespace velnor::decode
