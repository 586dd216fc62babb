// SPDX-License-Identifier: MIT
// The deep scan's workers share one pool of memory for what grows with
// decoding. However small the pool, the worker of the file being taken is
// never kept waiting, so the scan ends, and with what one worker finds.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deep/decoder_module.h"
#include "deep/parallel_decode.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

// Everything the batches carried, file by file in the order taken, however
// it was cut into batches.
std::string ScanAll(const std::string& folder, const std::vector<std::string>& names, CDeepScanSettings settings) {
  // The decoders this test program is linked with: the module would bring
  // the mail library's types in a second time.
  static const CDecoderModule linked(&decode::DecodeFile);
  settings.decoders = &linked;
  std::string outcome;
  std::string streams;
  std::string texts;
  std::string problems;
  DecodeFilesInParallel(RealFileSystem(), folder, names, settings, [&](CDeepBatch& batch) {
    for (const std::string& stream : batch.streams) streams += "[" + stream + "]";
    for (const std::string& problem : batch.problems) problems += "{" + problem + "}";
    texts += batch.texts;
    if (!batch.last) return;
    outcome += "#" + std::to_string(batch.file) + streams + problems + texts;
    streams.clear();
    texts.clear();
    problems.clear();
  });
  return outcome;
}

TEST(ParallelDecodeMemory, NoMemoryToShareStillEndsWithWhatOneWorkerFinds) {
  test::TempFolder folder;
  // Mail, xz files and lzma-compressed zips, each holding more than the
  // pool while it is decoded and finding far more candidates than its
  // worker may hand over before the file is taken.
  const std::string command =
      "python3 -c \"import lzma, zipfile\nfrom email.message import EmailMessage\n"
      "for f in range(12):\n"
      " text = ''.join('u%d.%d@example.com\\n' % (f, k) for k in range(4000)).encode()\n"
      " base = '" + folder.path() + "/f%02d' % f\n"
      " if f % 3 == 0:\n"
      "  m = EmailMessage(); m['From'] = 'a@example.com'; m.set_content('hi')\n"
      "  m.add_attachment(text, maintype='text', subtype='plain', filename='a.txt')\n"
      "  open(base + '.eml', 'wb').write(bytes(m))\n"
      " elif f % 3 == 1: open(base + '.txt.xz', 'wb').write(lzma.compress(text))\n"
      " else:\n"
      "  with zipfile.ZipFile(base + '.zip', 'w', zipfile.ZIP_LZMA) as z: z.writestr('a.txt', text)\n\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> names;
  for (int f = 0; f < 12; ++f) {
    char base[8];
    std::snprintf(base, sizeof(base), "f%02d", f);
    names.push_back(std::string(base) + (f % 3 == 0 ? ".eml" : f % 3 == 1 ? ".txt.xz" : ".zip"));
  }

  CDeepScanSettings one;
  one.jobs = 1;
  const std::string expected = ScanAll(folder.path(), names, one);
  EXPECT_NE(expected.find("U11.3999@EXAMPLE.COM"), std::string::npos);

  CDeepScanSettings starved;
  starved.jobs = 8;
  starved.memory_free = 0;
  starved.memory_pool = 0;
  starved.batch_candidates = 64;
  EXPECT_EQ(ScanAll(folder.path(), names, starved), expected);
}

}  // namespace
}  // namespace velnor
