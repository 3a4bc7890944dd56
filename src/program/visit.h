// The program's root object: one visit with the game's data, the caller's
// record and the host's item tables, over the session's parts, and the
// shop's own state between its screens.
#pragma once

#include "gamedata/caller_record.h"
#include "gamedata/stuff_tables.h"
#include "session/session.h"
#include "shop/shop_visit.h"

namespace wmbls {

struct Visit : Session {
  using Session::Session;

  CallerRecord caller;
  StuffTables stuff;
  ShopState shop;
};

// The shop's parts of `visit`, for as long as the visit lasts.
ShopVisit ShopOf(Visit& visit);

}  // namespace wmbls
