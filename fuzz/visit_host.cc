/*
 * Builds a small host directory on an in-memory disk and plays one visit on it from a string of
 * keys. The constructor fills the disk, and a target may then overwrite files before it calls
 * Visit. Visit keeps a copy of the player file, queues the keys and the lost carrier, and only
 * then runs the visit, since nothing can be typed once RunVisit has begun. It leaves playersBefore
 * and callerRecord for the target to read afterwards.
 */
#include "visit_host.h"

#include <cstdlib>

#include "gamedata/player_file.h"
#include "program/run_visit.h"
#include "program/visit.h"
#include "testing/host/host_fixture.h"
#include "testing/platform/fake_platform.h"

namespace wmbls {

const std::vector<std::string> kVisitHostFiles = {
    "/HOST/QUORVEX.CFG", "/HOST/MODEM.CFG",    "/HOST/TIMELEFT.0",    "/DATA/STUFF.DAT",
    "/DATA/PLAYERS.DAT", "/DATA/NAMELIST.DAT", "/MODULE/GLITCH.DAT",  "/MODULE/INVENTS.DAT",
    "/MODULE/FLIRT.1",   "/MODULE/FLIRT.2",    "/MODULE/WIMBLEST.ANS"};

VisitHost::VisitHost() : disk("/HOST/") {
  std::string config;
  for (const std::string& record :
       {std::string("QUORVEX HOST"), std::string("/DATA/NEWS.TXT"), std::string("r3"),
        std::string("r4"), std::string("r5"), std::string("/DATA/")}) {
    // Each record is blank-filled to 80 characters with no line end, so "QUORVEX HOST" (12) gets
    // 68 blanks. A record longer than 80 would wrap the unsigned subtraction.
    config += record + std::string(80 - record.size(), ' ');
  }
  disk.Put("/HOST/QUORVEX.CFG", config);
  disk.Put("/HOST/MODEM.CFG", "Bob Jones\r\n1\r\n0\r\n8\r\n0\r\n1\r\n38400\r\n0\r\n1\r\n");
  disk.Put("/HOST/TIMELEFT.0", "25\r\n0\r\n");
  disk.Put("/DATA/STUFF.DAT", HostFixture::StuffDat());
  PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
  bobby.moduleArea[19] = '9';  // intelligence 9: the spinning door opens
  std::string players = PlayerRecordBytes(bobby) + PlayerRecordBytes(MakePlayer("Alice", "F", 5)) +
                        PlayerRecordBytes(MakePlayer("Carl", "M", 7));
  disk.Put("/DATA/PLAYERS.DAT", players);
  // The caller's name in MODEM.CFG, Bob Jones, leads through this list to Bobby, so the names here
  // must agree with both that file and PLAYERS.DAT.
  disk.Put("/DATA/NAMELIST.DAT", "Bob Jones~Bobby\r\nAlice Smith~Alice\r\nCarl Kent~Carl\r\n");
  disk.Put("/MODULE/GLITCH.DAT", "1\r\nWhich way is up?\r\nThat way\r\nThis way\r\nSideways\r\n");
  disk.Put("/MODULE/INVENTS.DAT", "2\r\na square wheel\r\nwater that is dry\r\n");
  disk.Put("/MODULE/FLIRT.1",
           "2\r\nAlice\r\n1\r\n2\r\n`3Glitch carefully hands you a red rose, left for you by "
           "Alice`3.\r\n");
  disk.Put("/MODULE/WIMBLEST.ANS", "`9Welcome to the shop\r\n");
}

int VisitHost::Visit(std::string_view keys, std::vector<double> fractions) {
  if (const std::string* players = disk.Find("/DATA/PLAYERS.DAT")) playersBefore = *players;
  FakeWorld world;
  FixedRandom random(std::move(fractions));
  Platform platform = world.Make(disk);
  wmbls::Visit visit(platform, random);
  visit.commandTail = "N0 #/MODULE/";
  for (char key : keys) world.Caller(std::string(1, key));
  world.DropCarrier();
  // Time is taken from the world's own clock, so the limit below counts the visit's time (21600
  // seconds), not the time the run takes.
  double start = world.clock.Monotonic();
  int code = RunVisit(visit);
  callerRecord = visit.caller.recordNumber;
  // The visit ends in order within its time: the lost carrier after the
  // keys ends it at the next wait, and no wait lasts for hours.
  if (world.clock.Monotonic() - start > 6 * 3600.0) std::abort();
  return code;
}

}  // namespace wmbls
