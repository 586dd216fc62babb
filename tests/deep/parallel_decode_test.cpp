// SPDX-License-Identifier: MIT
// The deep scan's workers share one pool of memory for what grows with
// decoding. However small the pool, the worker of the file being taken is
// never kept waiting, so the scan ends, and with what one worker finds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "deep/decoder_module.h"
#include "deep/parallel_decode.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

// The decoders this test program is linked with: the module would bring
// the mail library's types in a second time.
const CDecoderModule& LinkedDecoders() {
  static const CDecoderModule linked(&decode::DecodeFile);
  return linked;
}

// Everything the batches carried, file by file in the order taken, however
// it was cut into batches: each candidate with the stream it came from.
std::string ScanAll(const std::string& folder, const std::vector<std::string>& names, CDeepScanSettings settings) {
  settings.decoders = &LinkedDecoders();
  std::string outcome;
  std::string texts;
  std::string problems;
  DecodeFilesInParallel(RealFileSystem(), folder, names, settings, [&](CDeepBatch& batch) {
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies
    // when a literal is put before a temporary string.
    const char* text = batch.texts.data();
    for (const std::uint32_t stream : batch.stream_of) {
      texts.append("[").append(batch.streams.at(stream)).append("]").append(text);
      text += std::strlen(text) + 1;
    }
    for (const std::string& problem : batch.problems) problems.append("{").append(problem).append("}");
    if (!batch.last) return;
    outcome.append("#").append(std::to_string(batch.file)).append(problems).append(texts);
    texts.clear();
    problems.clear();
  });
  return outcome;
}

// Mail, xz files and lzma-compressed zips, each holding more than nothing
// while it is decoded and finding far more candidates than its worker may
// hand over before the file is taken. Returns their names.
std::vector<std::string> WriteHeavyFiles(const std::string& folder) {
  const std::string command =
      "python3 -c \"import lzma, zipfile\nfrom email.message import EmailMessage\n"
      "for f in range(12):\n"
      " text = ''.join('u%d.%d@example.com\\n' % (f, k) for k in range(4000)).encode()\n"
      " base = '" + folder + "/f%02d' % f\n"
      " if f % 3 == 0:\n"
      "  m = EmailMessage(); m['From'] = 'a@example.com'; m.set_content('hi')\n"
      "  m.add_attachment(text, maintype='text', subtype='plain', filename='a.txt')\n"
      "  open(base + '.eml', 'wb').write(bytes(m))\n"
      " elif f % 3 == 1: open(base + '.txt.xz', 'wb').write(lzma.compress(text))\n"
      " else:\n"
      "  with zipfile.ZipFile(base + '.zip', 'w', zipfile.ZIP_LZMA) as z: z.writestr('a.txt', text)\n\"";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> names;
  for (int f = 0; f < 12; ++f) {
    char base[8];
    std::snprintf(base, sizeof(base), "f%02d", f);
    names.push_back(std::string(base) + (f % 3 == 0 ? ".eml" : f % 3 == 1 ? ".txt.xz" : ".zip"));
  }
  return names;
}

// No memory to share but the taken file's.
CDeepScanSettings Starved() {
  CDeepScanSettings settings;
  settings.jobs = 8;
  settings.memory_free = 0;
  settings.memory_pool = 0;
  settings.batch_candidates = 64;
  return settings;
}

TEST(ParallelDecodeMemory, NoMemoryToShareStillEndsWithWhatOneWorkerFinds) {
  test::TempFolder folder;
  const std::vector<std::string> names = WriteHeavyFiles(folder.path());

  CDeepScanSettings one;
  one.jobs = 1;
  const std::string expected = ScanAll(folder.path(), names, one);
  EXPECT_NE(expected.find("U11.3999@EXAMPLE.COM"), std::string::npos);

  EXPECT_EQ(ScanAll(folder.path(), names, Starved()), expected);
}

// A run given up while its workers wait for memory ends at once: the
// waits end with it, and so does what they were decoding.
TEST(ParallelDecodeMemory, ARunGivenUpWhileWorkersWaitForMemoryEnds) {
  test::TempFolder folder;
  const std::vector<std::string> names = WriteHeavyFiles(folder.path());
  CDeepScanSettings settings = Starved();
  settings.decoders = &LinkedDecoders();
  auto run = std::make_unique<CDeepScanRun>(RealFileSystem(), folder.path(), names, settings);
  CDeepBatch batch;
  ASSERT_TRUE(run->Next(batch, std::chrono::steady_clock::now() + std::chrono::seconds(30)));
  EXPECT_EQ(batch.file, 0u);
  run.reset();  // joins the workers
}

// A stream is named in the batches only where a candidate of it is handed
// over: an mbox of many messages that repeat two addresses names one stream
// when repeats are left out, however many messages follow, and each
// stream once per batch it has candidates in when every meeting is handed
// over.
TEST(ParallelDecodeStreams, OnlyStreamsThatYieldCandidatesAreNamed) {
  test::MemoryFileSystem fs;
  constexpr int kMessages = 3000;
  std::string mbox;
  for (int n = 1; n <= kMessages; ++n)
    mbox.append("From someone Mon Jan  1 00:00:00 2024\nSubject: ")
        .append(std::to_string(n))
        .append("\n\nsame@example.com other@example.com\n\n");
  fs.AddFile("/scan/box.mbox", mbox);

  struct CCase {
    const char* name;
    bool every_meeting;
    std::size_t batch_candidates;
    std::size_t named;  // stream names carried by all batches
    std::string last;   // the stream of the last candidate
  };
  const CCase cases[] = {
      {"repeats left out", false, 4096, 1, "box.mbox!1/1"},
      {"every meeting", true, 4096, kMessages, "box.mbox!3000/1"},
      // Batches of three candidates: each holds the end of one body and
      // the whole of the next, or the other way round.
      {"every meeting, small batches", true, 3, 2 * kMessages * 2 / 3, "box.mbox!3000/1"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDeepScanSettings settings;
    settings.decoders = &LinkedDecoders();
    settings.every_meeting = c.every_meeting;
    settings.batch_candidates = c.batch_candidates;
    std::size_t named = 0;
    std::size_t candidates = 0;
    std::string last;
    DecodeFilesInParallel(fs, "/scan", {"box.mbox"}, settings, [&](CDeepBatch& batch) {
      EXPECT_LE(batch.streams.size(), batch.stream_of.size());
      named += batch.streams.size();
      candidates += batch.stream_of.size();
      if (!batch.stream_of.empty()) last = batch.streams.at(batch.stream_of.back());
    });
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(candidates, c.every_meeting ? std::size_t{2 * kMessages} : 2u);
    EXPECT_EQ(last, c.last);
  }
}

// Tar and zip files whose members are PDF documents of several pages among
// text members, a tar inside a tar, addresses repeated across members:
// the documents are decoded on other threads while their archive is read
// on. With `repeat`, each page shows its line that many times, from a
// compressed content stream. Returns the archives' names.
std::vector<std::string> WriteArchivesOfDocuments(const std::string& folder, int repeat = 0) {
  const std::string command =
      "python3 -c \"import io, tarfile, zipfile, zlib\nR = " + std::to_string(repeat) + "\n"
      "def pdf(lines):\n"
      " objs = ['<< /Type /Catalog /Pages 2 0 R >>', '', '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>']\n"
      " kids = []\n"
      " for text in lines:\n"
      "  s = ('BT /F1 %d Tf 72 700 Td (%s) Tj ' % (2 if R else 12, text) + '0 -2 Td (%s) Tj ' % text * R + 'ET').encode()\n"
      "  f = ' /Filter /FlateDecode' if R else ''\n"
      "  if R: s = zlib.compress(s)\n"
      "  objs.append('<< /Length %d%s >>\\nstream\\n%s\\nendstream' % (len(s), f, s.decode('latin-1')))\n"
      "  objs.append('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
      "/Resources << /Font << /F1 3 0 R >> >> >>' % len(objs))\n"
      "  kids.append('%d 0 R' % len(objs))\n"
      " objs[1] = '<< /Type /Pages /Kids [%s] /Count %d >>' % (' '.join(kids), len(kids))\n"
      " out = b'%PDF-1.4\\n'; offs = []\n"
      " for i, o in enumerate(objs):\n"
      "  offs.append(len(out)); out += ('%d 0 obj\\n%s\\nendobj\\n' % (i + 1, o)).encode('latin-1')\n"
      " x = len(out); out += ('xref\\n0 %d\\n0000000000 65535 f \\n' % (len(objs) + 1)).encode()\n"
      " for o in offs: out += ('%010d 00000 n \\n' % o).encode()\n"
      " out += ('trailer\\n<< /Size %d /Root 1 0 R >>\\nstartxref\\n%d\\n%%%%EOF\\n' % (len(objs) + 1, x)).encode()\n"
      " return out\n"
      "def add(t, name, data):\n"
      " i = tarfile.TarInfo(name); i.size = len(data); t.addfile(i, io.BytesIO(data))\n"
      "def members(a):\n"
      " m = []\n"
      " for k in range(6):\n"
      "  m.append(('note%d.txt' % k, ('n%d.%d@example.com shared%d@example.com' % (a, k, k)).encode()))\n"
      "  m.append(('doc%d.pdf' % k, pdf(['p%d.%d.%d@example.com shared%d@example.com' % (a, k, p, k + 1) "
      "for p in range(3)])))\n"
      " return m\n"
      "for a in range(3):\n"
      " inner = io.BytesIO()\n"
      " with tarfile.open(fileobj=inner, mode='w') as t:\n"
      "  add(t, 'deep.pdf', pdf(['inner%d@example.com shared0@example.com' % a]))\n"
      " with tarfile.open('" + folder + "/a%d.tar' % a, 'w') as t:\n"
      "  for name, data in members(a): add(t, name, data)\n"
      "  add(t, 'inner.tar', inner.getvalue())\n"
      "  add(t, 'last.txt', b'last%d@example.com' % a)\n"
      " with zipfile.ZipFile('" + folder + "/z%d.zip' % a, 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  for name, data in members(a + 10): z.writestr(name, data)\n\"";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return {"a0.tar", "z0.zip", "a1.tar", "z1.zip", "a2.tar", "z2.zip"};
}

TEST(ParallelDecodeParts, DocumentsOfArchivesComeAsFromOneWorker) {
  test::TempFolder folder;
  const std::vector<std::string> names = WriteArchivesOfDocuments(folder.path());
  CDeepScanSettings one;
  one.jobs = 1;
  const std::string expected = ScanAll(folder.path(), names, one);
  // Every member, in order, each page of each document on its own.
  for (const char* seen : {"[a0.tar!doc0.pdf!page-1]P0.0.0@EXAMPLE.COM", "[a2.tar!doc5.pdf!page-3]P2.5.2@EXAMPLE.COM",
                           "[a1.tar!inner.tar!deep.pdf!page-1]INNER1@EXAMPLE.COM", "[z2.zip!doc5.pdf!page-3]P12.5.2"})
    EXPECT_NE(expected.find(seen), std::string::npos) << seen;
  EXPECT_LT(expected.find("P0.0.2@"), expected.find("N0.1.0@"));
  EXPECT_LT(expected.find("INNER0@"), expected.find("LAST0@"));

  struct CCase {
    const char* name;
    int jobs;
    std::size_t batch_candidates;
    std::uint64_t pool;
  };
  const CCase cases[] = {
      {"all handed over", 8, 4096, 16u << 20},
      {"batches of one candidate", 8, 1, 16u << 20},
      {"two workers", 2, 2, 16u << 20},
      {"no pool to hand over with", 8, 4096, 0},
  };
  for (const CCase& c : cases) {
    CDeepScanSettings settings;
    settings.jobs = c.jobs;
    settings.batch_candidates = c.batch_candidates;
    settings.memory_pool = c.pool;
    for (int run = 0; run < 3; ++run) EXPECT_EQ(ScanAll(folder.path(), names, settings), expected) << c.name;
  }
}

// The bounds of a whole file hold for its parts together: an archive whose
// documents pass the bound on several threads at once (each decodes to
// some 36 KB from 1 KB, the archive's own reading counts a few) is stopped
// once, with one warning, whichever thread passes it. Where, may differ
// from one worker's run: a file past its bounds is bounded, not the same.
TEST(ParallelDecodeParts, AnArchiveStopsOnceAtItsBoundWhateverThreadPassesIt) {
  test::TempFolder folder;
  const std::vector<std::string> names = WriteArchivesOfDocuments(folder.path(), 300);
  for (const int jobs : {1, 8}) {
    CDeepScanSettings settings;
    settings.jobs = jobs;
    settings.decode.max_decoded_bytes = 100000;
    const std::string outcome = ScanAll(folder.path(), names, settings);
    for (const std::string& name : names) {
      const std::string said = "{" + name + ": stopped: decodes to more than 100000 bytes (at ";
      const std::size_t first = outcome.find(said);
      EXPECT_NE(first, std::string::npos) << name << " on " << jobs;
      EXPECT_EQ(outcome.find(said, first + 1), std::string::npos) << name << " on " << jobs;
    }
    // One worker keeps the file's beginning up to the cut; on several, a
    // document on another thread may be the part that is cut.
    EXPECT_NE(outcome.find("N0.0@"), std::string::npos);
    if (jobs == 1) {
      EXPECT_NE(outcome.find("P0.0.0@"), std::string::npos);
      EXPECT_EQ(outcome.find("P0.5.0@"), std::string::npos);
    }
  }
}

// Workers are bounded by what their reserves come to, so that many jobs
// asked for cannot add up their memos, buffers and free shares.
TEST(ParallelDecodeMemory, WorkersStartedFitTheBudget) {
  CDeepScanSettings settings;
  settings.jobs = 1024;
  const std::uint64_t reserve = DeepScanWorkerReserve(settings);
  settings.memory_budget = 3 * reserve + reserve / 2;
  EXPECT_EQ(DeepScanWorkers(settings, 3000), 3);
  settings.processors = 2;
  EXPECT_EQ(DeepScanWorkers(settings, 3000), 2);
  // A larger free share is a larger reserve.
  CDeepScanSettings roomier = settings;
  roomier.memory_free *= 4;
  EXPECT_GT(DeepScanWorkerReserve(roomier), reserve);
}

}  // namespace
}  // namespace velnor
