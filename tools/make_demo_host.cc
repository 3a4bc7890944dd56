// Lays out a small host game for trying the module by hand, from the readable
// tables in sample/ and the sysop's files in sysop/.
//
//   make_demo_host <world dir> <repo dir>
//       writes <world>/host (the host game's directory with the node files
//       of nodes 0 and 1), <world>/data (player file, name list, item tables,
//       mail boxes, news) and <world>/module (the sysop's files and the
//       waiting deliveries).
//   make_demo_host --caller <world dir> <node> [<BBS user name>]
//       gets node 0 or 1 ready for the next visit: the modem file names the
//       caller (the one named before when no name is given) and the time
//       left is full again.
//   make_demo_host --summary <before world> <after world> <BBS user name>
//       tells what a visit changed: the caller's money, experience and shop
//       markers, new mail, new news, and the deliveries left or handed over.
//   make_demo_host --load <world dir> <repo dir> <nodes> <patients>
//       lays out the host of make load instead: nodes 1 to <nodes>, and
//       patients Pat0001 and on (tools/load/load_host.h), no mail, no
//       deliveries.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/item_reader.h"
#include "common/news.h"
#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "launch/node_files.h"
#include "load/load_host.h"
#include "session/node_file_names.h"
#include "terminal/colour_text.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

constexpr int kModuleAreaLength = 128;
constexpr int kStatusFlagsLength = 20;
constexpr int kDeliveryLines = 5;
constexpr const char* kNewsFileName = "TODAY.NWS";
constexpr const char* kDefaultCaller = "Tess Whitfield";

// The file's bytes, or nothing when it does not exist.
std::string ReadIfThere(const fs::path& path) {
  return fs::exists(path) ? ReadWhole(path) : std::string();
}

// A name without its colour codes, for matching names typed in the tables.
std::string BareName(const std::string& name) { return TrimTrailingBlanks(PlainName(name)); }

// ---------------------------------------------------------------------------
// The readable tables: lines of fields separated by "|", "#" starts a
// comment line. The last field takes the rest of the line.

using Row = std::vector<std::string>;

std::vector<Row> ReadTable(const fs::path& path, size_t columns) {
  std::vector<Row> rows;
  int lineNumber = 0;
  for (const std::string& line : SplitLines(ReadWhole(path))) {
    ++lineNumber;
    if (TrimBlanks(line).empty() || line[0] == '#') continue;
    Row row;
    size_t start = 0;
    while (row.size() + 1 < columns) {
      size_t bar = line.find('|', start);
      if (bar == std::string::npos) break;
      row.push_back(TrimBlanks(std::string_view(line).substr(start, bar - start)));
      start = bar + 1;
    }
    row.push_back(TrimBlanks(std::string_view(line).substr(start)));
    if (row.size() != columns)
      Fail(path.string() + " line " + std::to_string(lineNumber) + ": " + std::to_string(columns) +
           " fields expected");
    rows.push_back(row);
  }
  return rows;
}

struct Patient {
  std::string user;
  PlayerRecord record;
};

enum PatientColumn {
  kUser,
  kName,
  kSex,
  kLevel,
  kCash,
  kStash,
  kExperience,
  kHitPoints,
  kWeapon,
  kDefense,
  kClosetFights,
  kPlayerFights,
  kGuard,
  kAlive,
  kEscapes,
  kEdge,
  kPopularity,
  kIntelligence,
  kPatientColumns
};

std::string OneCharacter(const std::string& field, const std::string& what,
                         const std::string& allowed) {
  if (field.size() != 1 || allowed.find(field[0]) == std::string::npos)
    Fail(what + " must be one of " + allowed + ", not \"" + field + "\"");
  return field;
}

PlayerRecord RecordFromRow(const Row& row) {
  const std::string& name = row[kName];
  if (name.empty() || name.size() > 15) Fail("game name \"" + name + "\" must be 1 to 15 long");
  double level = ValueOf(row[kLevel]);
  if (level < 1 || level > 12) Fail(name + ": level must be 1 to 12");

  PlayerRecord record;
  record.name = name;
  record.moneyOnHand = row[kCash];
  record.moneyStashed = row[kStash];
  record.sex = OneCharacter(row[kSex], name + ": sex", "MF");
  record.extra33 = "0";
  std::string flags(kStatusFlagsLength - 1, ' ');
  flags[1] = OneCharacter(row[kAlive], name + ": alive", "YN") == "Y" ? ' ' : '*';
  flags[3] = OneCharacter(row[kEdge], name + ": edge", "YN") == "Y" ? 'U' : ' ';
  flags[10] = OneCharacter(row[kEscapes], name + ": esc", "0123456789")[0];
  record.statusFlags = flags + "|";
  const std::string codes = "0ABCDEFGHIJKLabcdefghijkl";
  record.weapon = OneCharacter(row[kWeapon], name + ": wpn", codes);
  record.defense = OneCharacter(row[kDefense], name + ": def", codes);
  record.hitPoints = row[kHitPoints];
  record.experience = row[kExperience];
  record.level = row[kLevel];
  record.closetFights = row[kClosetFights];
  record.playerFights = row[kPlayerFights];
  record.doorGuardValue = "0";
  if (row[kGuard] != "-") {
    size_t slash = row[kGuard].find('/');
    if (slash == std::string::npos) Fail(name + ": guard must be name/value or -");
    record.doorGuardName = row[kGuard].substr(0, slash);
    record.doorGuardValue = row[kGuard].substr(slash + 1);
  }

  std::string area(kModuleAreaLength, ' ');
  auto mark = [&area](ShopMarker marker, char value) {
    area[static_cast<size_t>(marker) - 1] = value;
  };
  const std::string digits = "0123456789-";
  char popularity = OneCharacter(row[kPopularity], name + ": pop", digits)[0];
  char intelligence = OneCharacter(row[kIntelligence], name + ": iq", digits)[0];
  if (popularity != '-' || intelligence != '-') {
    mark(ShopMarker::kGiftRunOtherSex, '1');
    mark(ShopMarker::kGiftRunSameSex, '1');
    mark(ShopMarker::kPopularity, popularity == '-' ? '0' : popularity);
    mark(ShopMarker::kIntelligence, intelligence == '-' ? '0' : intelligence);
  }
  record.moduleArea = area;
  return record;
}

std::vector<Patient> ReadPatients(const fs::path& repo) {
  std::vector<Patient> patients;
  for (const Row& row : ReadTable(repo / "sample" / "players.txt", kPatientColumns))
    patients.push_back({row[kUser], RecordFromRow(row)});
  if (patients.empty()) Fail("sample/players.txt holds no patients");
  return patients;
}

// The record number of a patient named in a table (colour codes optional).
int RecordNumberOf(const std::vector<Patient>& patients, const std::string& name) {
  for (size_t i = 0; i < patients.size(); ++i)
    if (FoldUpper(BareName(patients[i].record.name)) == FoldUpper(BareName(name)))
      return static_cast<int>(i + 1);
  Fail("no patient named \"" + name + "\" in sample/players.txt");
}

// ---------------------------------------------------------------------------
// The host's files.

// Six records of 80 bytes, each filled with blanks.
std::string HostConfig(const fs::path& data) {
  const std::string records[] = {
      "Quorvex demo host",
      (data / kNewsFileName).string(),
      "Sysop of the Glimmerfold demo",
      "0",
      "0",
      data.string() + "/",
  };
  std::string config;
  for (const std::string& record : records) config += PadField(record, 80);
  return config;
}

// Node 0 is the local console; node 1's COM1 is the line to a remote caller.
void ReadyNode(const fs::path& host, int node, const std::string& user) {
  WriteNodeFiles(host, node, user, node == 0 ? 0 : 1, kMinutesPerVisit);
}

// The user-name key of a name-list line compared as the module compares it.
bool IsUsersLine(const std::string& line, const std::string& user) {
  size_t tilde = line.find('~');
  return tilde != std::string::npos &&
         FoldUpper(TrimBlanks(std::string_view(line).substr(0, tilde))) == FoldUpper(user);
}

// The game name of a BBS user, or empty text.
std::string GameNameOf(const fs::path& data, const std::string& user) {
  for (const std::string& line : SplitLines(ReadWhole(data / "NAMELIST.DAT")))
    if (IsUsersLine(line, user)) return NameAfterTilde(line);
  return {};
}

struct World {
  fs::path root, host, data, module;
};

// The three directories, the patients' two files, the item tables, the
// sysop's files and the host's list of modules; the news and the nodes are
// the caller's to write.
World LayOutFiles(const fs::path& worldArgument, const fs::path& repo,
                  const std::vector<Patient>& patients) {
  fs::create_directories(worldArgument);
  World world;
  world.root = fs::canonical(worldArgument);
  world.host = world.root / "host";
  world.data = world.root / "data";
  world.module = world.root / "module";
  for (const fs::path& dir : {world.host, world.data, world.module}) fs::create_directories(dir);

  std::string players, names;
  for (const Patient& patient : patients) {
    players += PlayerRecordBytes(patient.record);
    names += patient.user + "~" + patient.record.name + kCrLf;
  }
  WriteWhole(world.data / "PLAYERS.DAT", players);
  WriteWhole(world.data / "NAMELIST.DAT", names);
  fs::copy_file(repo / "sample" / "STUFF.DAT", world.data / "STUFF.DAT",
                fs::copy_options::overwrite_existing);
  for (const char* file : {"WIMBLEST.ANS", "INVENTS.DAT", "GLITCH.DAT"})
    fs::copy_file(repo / "sysop" / file, world.module / file, fs::copy_options::overwrite_existing);
  fs::copy_file(repo / "sample" / "IGM.DAT", world.host / "IGM.DAT",
                fs::copy_options::overwrite_existing);
  return world;
}

void LayOut(const fs::path& worldArgument, const fs::path& repo) {
  std::vector<Patient> patients = ReadPatients(repo);
  const World world = LayOutFiles(worldArgument, repo, patients);
  const fs::path &host = world.host, &data = world.data, &module = world.module;

  // Mail boxes and delivery files are put together first and then written
  // whole, so that laying out again starts them afresh.
  std::map<fs::path, std::string> files;
  for (const Row& row : ReadTable(repo / "sample" / "mail.txt", 2)) {
    int box = RecordNumberOf(patients, row[0]);
    files[data / ("MAIL." + std::to_string(box))] += row[1] + kCrLf;
  }
  std::string news;
  for (const Row& row : ReadTable(repo / "sample" / "news.txt", 1))
    news += CrLfLines({row[0], kNewsSeparator});
  WriteWhole(data / kNewsFileName, news);

  for (const Row& row : ReadTable(repo / "sample" / "deliveries.txt", 5)) {
    int to = RecordNumberOf(patients, row[0]);
    int from = RecordNumberOf(patients, row[1]);
    files[module / ("FLIRT." + std::to_string(to))] +=
        CrLfLines({std::to_string(from), patients[from - 1].record.name, row[2], row[3], row[4]});
  }
  for (const auto& [path, contents] : files) WriteWhole(path, contents);

  for (int node : {0, 1}) {
    WriteWhole(host / HostConfigName(node), HostConfig(data));
    ReadyNode(host, node, kDefaultCaller);
  }
  std::cout << "Demo host laid out in " << world.root.string() << " (" << patients.size()
            << " patients)\n";
}

// The host of make load: every patient at the load's level with the same
// money and popularity, experience spread for the listing's sort; nodes 1
// to `nodes` with their configuration and a first caller each.
void LayOutLoad(const fs::path& worldArgument, const fs::path& repo, int nodes, int count) {
  if (nodes < 1 || nodes > 999) Fail("the load's nodes must be 1 to 999");
  if (count < 2 || count > kLoadMaxPatients)
    Fail("the load's patients must be 2 to " + std::to_string(kLoadMaxPatients));
  std::vector<Patient> patients;
  for (int i = 1; i <= count; ++i) {
    Row row(kPatientColumns);
    row[kUser] = LoadUserName(i);
    row[kName] = LoadPatientName(i);
    row[kSex] = LoadPatientSex(i);
    row[kLevel] = std::to_string(kLoadLevel);
    row[kCash] = kLoadMoney;
    row[kStash] = "0";
    row[kExperience] = std::to_string((i * 7919) % 100000);
    row[kHitPoints] = "20";
    row[kWeapon] = "A";
    row[kDefense] = "A";
    row[kClosetFights] = "10";
    row[kPlayerFights] = "3";
    row[kGuard] = "-";
    row[kAlive] = "Y";
    row[kEscapes] = "0";
    row[kEdge] = "N";
    row[kPopularity] = std::to_string(kLoadPopularity);
    row[kIntelligence] = "0";
    patients.push_back({row[kUser], RecordFromRow(row)});
  }
  const World world = LayOutFiles(worldArgument, repo, patients);
  WriteWhole(world.data / kNewsFileName, "");
  for (int node = 0; node <= nodes; ++node) {
    WriteWhole(world.host / HostConfigName(node), HostConfig(world.data));
    WriteNodeFiles(world.host, node, LoadUserName(node == 0 ? 1 : node), node == 0 ? 0 : 1,
                   kMinutesPerVisit);
  }
  std::cout << "Load host laid out in " << world.root.string() << " (" << nodes << " nodes, "
            << count << " patients)\n";
}

int Caller(const fs::path& world, int node, std::string user) {
  if (node != 0 && node != 1) Fail("the demo host has nodes 0 and 1 only");
  const fs::path host = world / "host";
  if (user.empty()) {
    ItemReader modem(ReadIfThere(host / ModemFileName(node)));
    user = modem.AtEnd() ? kDefaultCaller : modem.NextText();
  }
  std::string name = GameNameOf(world / "data", user);
  if (name.empty()) {
    std::cerr << "\"" << user << "\" is not in the name list. The demo's BBS users are:\n";
    for (const std::string& line : SplitLines(ReadWhole(world / "data" / "NAMELIST.DAT"))) {
      size_t tilde = line.find('~');
      std::cerr << "  " << PadField(line.substr(0, tilde), 18) << "plays "
                << BareName(NameAfterTilde(line)) << "\n";
    }
    return 1;
  }
  ReadyNode(host, node, user);
  std::cout << user << " calls in as " << BareName(name) << " on node " << node << ".\n";
  return 0;
}

// ---------------------------------------------------------------------------
// What a visit changed.

std::vector<PlayerRecord> ReadPlayers(const fs::path& data) {
  std::string bytes = ReadWhole(data / "PLAYERS.DAT");
  std::vector<PlayerRecord> records;
  for (size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength) {
    std::string_view record = std::string_view(bytes).substr(at, kPlayerRecordLength);
    if (IsEndMarker(record)) break;
    records.push_back(ParsePlayerRecord(record));
  }
  return records;
}

int FindRecord(const std::vector<PlayerRecord>& records, const std::string& name) {
  for (size_t i = 0; i < records.size(); ++i)
    if (NameMatches(name, records[i].name)) return static_cast<int>(i + 1);
  return 0;
}

std::string Coloured(const std::string& text) { return ConvertColourCodes(text) + "\x1b[0m"; }

// What was appended to a file since the first snapshot, as lines; a file
// that was rewritten instead counts as all new.
std::vector<std::string> NewLines(const std::string& before, const std::string& after) {
  if (after.compare(0, before.size(), before) == 0) return SplitLines(after.substr(before.size()));
  return SplitLines(after);
}

// The files of a directory whose names start with `prefix`, by name.
std::set<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::set<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (FoldUpper(name).rfind(prefix, 0) == 0) names.insert(name);
  }
  return names;
}

std::string OwnerOf(const std::vector<PlayerRecord>& records, const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  int number = static_cast<int>(ValueOf(fileName.substr(dot + 1)));
  if (number < 1 || number > static_cast<int>(records.size())) return "nobody";
  return Coloured(records[number - 1].name);
}

std::string MarkerText(const PlayerRecord& record, ShopMarker marker) {
  size_t at = static_cast<size_t>(marker) - 1;
  return "'" + std::string(1, at < record.moduleArea.size() ? record.moduleArea[at] : ' ') + "'";
}

// The summary is read on the terminal of the visit, 80 columns wide; a
// line is cut to the columns it may fill, colour codes taking none.
// (Cut one short of the edge, so that no terminal wraps before the line end.)
constexpr size_t kColumns = 79;

std::string CutToColumns(const std::string& colourText, size_t columns) {
  static const std::string kCodes = "1234567890!@#$%";
  std::string cut;
  size_t shown = 0;
  for (size_t i = 0; i < colourText.size(); ++i) {
    if (colourText[i] == '`' && i + 1 < colourText.size() &&
        kCodes.find(colourText[i + 1]) != std::string::npos) {
      cut += colourText.substr(i++, 2);
      continue;
    }
    if (shown == columns) break;
    cut += colourText[i];
    ++shown;
  }
  return cut;
}

// A line of colour text under an indent, cut to the terminal's width.
void ShowIndented(size_t indent, const std::string& colourText) {
  std::cout << std::string(indent, ' ') << Coloured(CutToColumns(colourText, kColumns - indent))
            << "\n";
}

struct Field {
  std::string what, was, is;
};

// The fields that changed first, one to a line with before and after; the
// others together, as few lines as they fill.
void ShowRecordChanges(const PlayerRecord& was, const PlayerRecord& is) {
  std::vector<Field> fields = {
      {"Crazy Bucks on hand", was.moneyOnHand, is.moneyOnHand},
      {"Experience", was.experience, is.experience},
  };
  const std::pair<const char*, ShopMarker> markers[] = {
      {"Popularity", ShopMarker::kPopularity},
      {"Intelligence", ShopMarker::kIntelligence},
      {"Day of last gift", ShopMarker::kGiftDayMark},
      {"Gift run, other sex", ShopMarker::kGiftRunOtherSex},
      {"Gift run, same sex", ShopMarker::kGiftRunSameSex},
      {"Day of last survey", ShopMarker::kSurveyDayMark},
  };
  for (const auto& [what, marker] : markers)
    fields.push_back({what, MarkerText(was, marker), MarkerText(is, marker)});
  fields.push_back({"Weapon, defence", was.weapon + was.defense, is.weapon + is.defense});

  for (const Field& field : fields)
    if (field.was != field.is)
      std::cout << "  * " << PadField(field.what, 22) << field.was << "  ->  " << field.is << "\n";
  const std::string lead = "    Unchanged: ";
  std::string line = lead;
  for (const Field& field : fields) {
    if (field.was != field.is) continue;
    std::string item = field.what + " " + field.was;
    if (line.size() > lead.size() && line.size() + 2 + item.size() > kColumns) {
      std::cout << line << ";\n";
      line = std::string(lead.size(), ' ');
    }
    line += (line.size() > lead.size() ? "; " : "") + item;
  }
  if (line.size() > lead.size()) std::cout << line << "\n";
}

void ShowNewMail(const fs::path& beforeData, const fs::path& afterData,
                 const std::vector<PlayerRecord>& after) {
  std::vector<std::pair<std::string, std::vector<std::string>>> boxes;
  for (const std::string& box : FilesStartingWith(afterData, "MAIL.")) {
    std::vector<std::string> lines =
        NewLines(ReadIfThere(beforeData / box), ReadWhole(afterData / box));
    if (!lines.empty()) boxes.emplace_back(box, lines);
  }
  std::cout << "  New mail:" << (boxes.empty() ? " none" : "") << "\n";
  for (const auto& [box, lines] : boxes) {
    std::cout << "    " << box << " for " << OwnerOf(after, box) << ":\n";
    for (const std::string& line : lines) ShowIndented(6, line);
  }
}

void ShowNewNews(const fs::path& beforeData, const fs::path& afterData) {
  std::vector<std::string> news =
      NewLines(ReadIfThere(beforeData / kNewsFileName), ReadIfThere(afterData / kNewsFileName));
  std::cout << "  New news:" << (news.empty() ? " none" : "") << "\n";
  for (const std::string& line : news) ShowIndented(4, line);
}

// The delivery files the visit changed: what was handed over or left, and
// how many deliveries wait with Glitch now.
void ShowDeliveries(const fs::path& beforeModule, const fs::path& afterModule,
                    const std::vector<PlayerRecord>& after) {
  std::set<std::string> files = FilesStartingWith(beforeModule, "FLIRT.");
  files.merge(FilesStartingWith(afterModule, "FLIRT."));
  struct Change {
    std::string file, was, is;
    bool gone;  // handed over: the file is no more
  };
  std::vector<Change> changed;
  for (const std::string& file : files) {
    std::string was = ReadIfThere(beforeModule / file), is = ReadIfThere(afterModule / file);
    if (was != is) changed.push_back({file, was, is, !fs::exists(afterModule / file)});
  }
  std::cout << "  Deliveries waiting with Glitch:" << (changed.empty() ? " no change" : "") << "\n";
  for (const auto& [file, was, is, gone] : changed) {
    size_t waiting = SplitLines(is).size() / kDeliveryLines;
    std::cout << "    " << file << " for " << OwnerOf(after, file) << ": ";
    if (gone) {
      std::cout << SplitLines(was).size() / kDeliveryLines << " handed over, none waiting\n";
      continue;
    }
    std::vector<std::string> lines = NewLines(was, is);
    std::cout << lines.size() / kDeliveryLines << " new, " << waiting << " waiting\n";
    for (size_t i = 0; i + kDeliveryLines <= lines.size(); i += kDeliveryLines)
      ShowIndented(6, lines[i + 4]);
  }
}

// What changed, the caller's record first; short enough for a terminal of
// 24 rows after most visits (the script pages a longer one).
int Summary(const fs::path& beforeWorld, const fs::path& afterWorld, const std::string& user) {
  const fs::path beforeData = beforeWorld / "data", afterData = afterWorld / "data";
  std::string name = GameNameOf(afterData, user);
  std::vector<PlayerRecord> before = ReadPlayers(beforeData), after = ReadPlayers(afterData);
  int number = FindRecord(after, name);
  std::cout << "\n--- What the visit changed for " << Coloured(name) << " (" << user << ", record "
            << number << ") ---\n";
  if (number == 0 || number > static_cast<int>(before.size())) {
    std::cout << "  No record of that patient.\n";
  } else {
    const PlayerRecord& is = after[number - 1];
    ShowRecordChanges(before[number - 1], is);
    if (is.statusFlags.size() >= 13 && is.statusFlags[12] == '+')
      std::cout << "  ! Still marked as inside the module: the visit did not end normally.\n";
  }
  ShowNewMail(beforeData, afterData, after);
  ShowNewNews(beforeData, afterData);
  ShowDeliveries(beforeWorld / "module", afterWorld / "module", after);
  return 0;
}

int Usage() {
  std::cerr << "usage: make_demo_host <world dir> <repo dir>\n"
               "       make_demo_host --caller <world dir> <node> [<BBS user name>]\n"
               "       make_demo_host --summary <before world> <after world> <BBS user name>\n"
               "       make_demo_host --load <world dir> <repo dir> <nodes> <patients>\n";
  return 2;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0].rfind("--", 0) != 0) {
    LayOut(args[0], args[1]);
    return 0;
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "--caller")
    return Caller(args[1], static_cast<int>(ValueOf(args[2])), args.size() == 4 ? args[3] : "");
  if (args.size() == 4 && args[0] == "--summary") return Summary(args[1], args[2], args[3]);
  if (args.size() == 5 && args[0] == "--load") {
    LayOutLoad(args[1], args[2], static_cast<int>(ValueOf(args[3])),
               static_cast<int>(ValueOf(args[4])));
    return 0;
  }
  return Usage();
}

}  // namespace
}  // namespace wmbls

int main(int argc, char** argv) {
  try {
    return wmbls::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "make_demo_host: " << error.what() << "\n";
    return 1;
  }
}
