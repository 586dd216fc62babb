// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/notices.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_summary.h"
#include "common/text.h"
#include "lists/list_stats.h"

namespace velnor::cli {
namespace {

// A share in tenths of a percent as JSON's number, one decimal.
nlohmann::json Percent(int tenths) { return tenths / 10.0; }

// Builds all rows as text first, because the column widths depend on the longest label and count.
// Labels are measured after escaping, which can lengthen them.
void PrintText(std::ostream& out, const CListDetails& d) {
  out << "List: " << EscapeControls(d.name) << '\n'
      << "Addresses: " << d.addresses << '\n'
      << "Domains: " << d.domains << '\n';
  // One row per bar of the desktop's chart, in its order.
  std::vector<std::array<std::string, 3>> rows;
  for (const CDomainShare& s : d.top) rows.push_back({EscapeControls(s.domain), std::to_string(s.count), PercentText(s.tenths)});
  // The row for the remaining domains appears only when there are some. The JSON reply has its
  // "other" object in either case.
  if (d.other_domains > 0)
    rows.push_back({OtherDomainsLabel(d.other_domains), std::to_string(d.other.count), PercentText(d.other.tenths)});
  std::size_t label = 0;
  std::size_t count = 0;
  for (const auto& row : rows) {
    label = std::max(label, row[0].size());
    count = std::max(count, row[1].size());
  }
  // Labels are padded on the right plus two blanks, counts on the left. The percentage ends in an
  // eight-character column: five characters get three blanks before them. Capping its size at 7
  // keeps at least one blank and stops the unsigned subtraction from wrapping around.
  for (const auto& row : rows)
    out << row[0] << std::string(label - row[0].size() + 2, ' ') << std::string(count - row[1].size(), ' ') << row[1]
        << std::string(8 - std::min<std::size_t>(row[2].size(), 7), ' ') << row[2] << '\n';
}

// Names go in unescaped, unlike in the text form, since JSON has its own escaping. Shares are
// numbers, not text: 125 tenths become 12.5.
void PutJson(CJsonReply& reply, const CListDetails& d) {
  CJsonReply::Json top = CJsonReply::Json::array();
  for (const CDomainShare& s : d.top)
    top.push_back({{"domain", s.domain}, {"count", s.count}, {"percent", Percent(s.tenths)}});
  CJsonReply::Json& fields = reply.fields();
  fields["list"] = d.name;
  fields["addresses"] = d.addresses;
  fields["domains"] = d.domains;
  fields["top"] = std::move(top);
  fields["other"] = {{"domains", d.other_domains}, {"count", d.other.count}, {"percent", Percent(d.other.tenths)}};
}

}  // namespace

const char* CStatsCommand::Description() const {
  return "Print how many addresses LIST holds and its most common domains with their shares, as List Details shows them";
}

void CStatsCommand::AddOptions(CLI::App& command) {
  command.add_option("LIST", list_, "The list to look at (Lists box)")->required();
  command.add_option("--top", top_, "Name the N most common domains (default 15); the rest are one share")
      ->type_name("N")
      ->check(CLI::Range(1, 1000000));
  AddJsonFlag(command, json_);
}

// Reads the list's file directly from the output folder, so it needs neither RunToReady nor a
// selection. FindList serves only to confirm that the Lists box has the name; its index is not
// kept.
int CStatsCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  if (session.FindList(ID_LISTS_BOX, list_) < 0) return kExitError;
  const std::string path = JoinPath(session.OutputFolder(), list_);
  CListDetails details;
  const ListRead how = ReadListDetails(session.fs(), path, list_, top_, details);
  // Numbers of a part of the list would pass for the whole.
  if (how != ListRead::kWhole) {
    const CNotice notice = ListReadNotice(how, path);
    session.Fail(notice.id, RenderNotice(notice).text + ": " + LastFileFailure().Reason(), {.path = path, .list = list_});
    return kExitError;
  }
  // The reply object exists only when JSON was asked for, so a null pointer selects the text form.
  if (CJsonReply* reply = session.json())
    PutJson(*reply, details);
  else
    PrintText(session.out(), details);
  // Output that could not be written, for instance to a full disk, must not end with a success
  // status.
  if (!session.out()) return kExitError;
  return session.ExitStatus();
}

}  // namespace velnor::cli
