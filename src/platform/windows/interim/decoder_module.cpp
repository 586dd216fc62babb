// SPDX-License-Identifier: MIT
// Windows stand-in of deep/decoder_module.cpp: the decoding libraries are
// not built for Windows, so there is no module to load and a scan that
// needs one says so.
#include "deep/decoder_module.h"

namespace velnor {
namespace {

constexpr const char* kNoDecoders =
    "this Windows build has no decoders (archives, PDF, mail, office documents are not read)";

}  // namespace

std::string DecoderModulePath() { return "velnor-decoders.dll"; }

bool CDecoderModule::Present(std::string* why) const {
  if (linked_) return true;
  if (why != nullptr) *why = path_ + ": " + kNoDecoders;
  return false;
}

decode::DecodeFileFunction CDecoderModule::Get() const {
  if (linked_) return decode_file_;
  std::call_once(once_, [this] { error_ = path_ + ": " + kNoDecoders; });
  return decode_file_;
}

const std::string& CDecoderModule::error() const { return error_; }

const CDecoderModule& DecoderModule() {
  static const CDecoderModule module(DecoderModulePath());
  return module;
}

}  // namespace velnor
