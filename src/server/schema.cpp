// One schema for both databases; each migration runs once, in order, in one transaction.
#include <string>
#include <vector>

#include "server/db.h"

namespace kel {
namespace {

// "{ID}" is the key column of a table: the two databases spell an automatic key differently.
const std::vector<std::vector<const char*>> kMigrations = {
    {
        "CREATE TABLE players (id {ID}, name TEXT NOT NULL, num INTEGER NOT NULL,"
        " call_sign TEXT NOT NULL, cs_key TEXT NOT NULL UNIQUE, name_key TEXT NOT NULL,"
        " token_hash TEXT NOT NULL UNIQUE, elo INTEGER NOT NULL DEFAULT 1200,"
        " wins INTEGER NOT NULL DEFAULT 0, losses INTEGER NOT NULL DEFAULT 0,"
        " is_bot INTEGER NOT NULL DEFAULT 0, bot_wait_s INTEGER NOT NULL DEFAULT -1,"
        " bot_seen BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL, last_seen BIGINT NOT NULL)",
        "CREATE INDEX players_name ON players (name_key)",
        "CREATE INDEX players_elo ON players (elo)",
        "CREATE TABLE friends (player_id BIGINT NOT NULL, friend_id BIGINT NOT NULL,"
        " created BIGINT NOT NULL, PRIMARY KEY (player_id, friend_id))",
        "CREATE TABLE games (id {ID}, code TEXT NOT NULL UNIQUE, app TEXT NOT NULL,"
        " proto INTEGER NOT NULL, rules INTEGER NOT NULL, map_hash TEXT NOT NULL,"
        " is_public INTEGER NOT NULL, bot_ok INTEGER NOT NULL, from_match INTEGER NOT NULL,"
        " invite_id BIGINT NOT NULL DEFAULT 0, status TEXT NOT NULL, turn INTEGER NOT NULL,"
        " side_to_move INTEGER NOT NULL, first_side INTEGER NOT NULL, deadline BIGINT NOT NULL,"
        " turn_seconds INTEGER NOT NULL, claim INTEGER NOT NULL DEFAULT 0,"
        " winner_side INTEGER NOT NULL DEFAULT 0, end_reason TEXT NOT NULL DEFAULT '',"
        " setup_json TEXT NOT NULL, last_seq INTEGER NOT NULL DEFAULT 0,"
        " last_emote_id BIGINT NOT NULL DEFAULT 0, ready_wait INTEGER NOT NULL DEFAULT 0,"
        " miss_limit INTEGER NOT NULL, created BIGINT NOT NULL, updated BIGINT NOT NULL,"
        " started BIGINT NOT NULL DEFAULT 0)",
        "CREATE INDEX games_open ON games (status, is_public, proto, rules, map_hash, id)",
        "CREATE INDEX games_deadline ON games (status, deadline)",
        "CREATE TABLE game_sides (game_id BIGINT NOT NULL, side INTEGER NOT NULL,"
        " player_id BIGINT NOT NULL, side_json TEXT NOT NULL, missed INTEGER NOT NULL DEFAULT 0,"
        " last_hash BIGINT, last_turn_hash INTEGER NOT NULL DEFAULT 0,"
        " claim INTEGER NOT NULL DEFAULT 0, elo_delta INTEGER, ready INTEGER NOT NULL DEFAULT 0,"
        " app_ver TEXT NOT NULL DEFAULT '', PRIMARY KEY (game_id, side))",
        "CREATE INDEX game_sides_player ON game_sides (player_id, game_id)",
        "CREATE TABLE actions (game_id BIGINT NOT NULL, seq INTEGER NOT NULL,"
        " turn INTEGER NOT NULL, side INTEGER NOT NULL, data TEXT NOT NULL,"
        " created BIGINT NOT NULL, PRIMARY KEY (game_id, seq))",
        "CREATE TABLE emotes (id {ID}, game_id BIGINT NOT NULL, side INTEGER NOT NULL,"
        " code INTEGER NOT NULL, created BIGINT NOT NULL)",
        "CREATE INDEX emotes_game ON emotes (game_id, id)",
        "CREATE TABLE replays (code TEXT PRIMARY KEY, player_id BIGINT NOT NULL,"
        " title TEXT NOT NULL, data TEXT NOT NULL, created BIGINT NOT NULL,"
        " expires BIGINT NOT NULL)",
        "CREATE INDEX replays_player ON replays (player_id, created)",
        "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    },
};

// Replaces every "{ID}" in one statement with the key spelling for the database kind. The kind
// "postgresql" gets "BIGSERIAL PRIMARY KEY", and any other kind gets "INTEGER PRIMARY KEY".
std::string Dialect(const char* ASql, const std::string& AKind) {
  std::string sql = ASql;
  const std::string id = AKind == "postgresql" ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
  // The search starts again from the beginning after each replacement. It still ends, because
  // neither replacement text contains "{ID}".
  for (size_t at; (at = sql.find("{ID}")) != std::string::npos;) sql.replace(at, 4, id);
  return sql;
}

}  // namespace

// The version is the number of migration groups. Version N means groups 0 to N-1 have run, so
// appending a group to kMigrations raises the version by one.
int SchemaVersion() {
  return static_cast<int>(kMigrations.size());
}

bool MigrateSchema(IDb& ADb, std::string& AErr) {
  // The kind is read once, so every statement in this run uses the same key spelling.
  const std::string kind = ADb.Kind();
  // Two processes starting on one database migrate one after the other.
  if (ADb.Begin(true) != deNone || ADb.Lock(9, 0) != deNone ||
      ADb.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {}) !=
          deNone) {
    AErr = ADb.LastError();
    ADb.Rollback();
    return false;
  }
  // The version table exists by now, because it was created in the transaction above.
  std::vector<TDbRow> rows;
  ADb.Exec("SELECT MAX(version) FROM schema_version", {}, &rows);
  // have is the highest recorded version. With no result rows it counts as 0, so a new database
  // runs every group.
  const int have = rows.empty() ? 0 : static_cast<int>(rows[0].Int(0));
  // A database recorded at a higher version than this code has groups for is refused. The rollback
  // leaves it untouched.
  if (have > SchemaVersion()) {
    AErr = "databáze je novější verze (" + std::to_string(have) + ")";
    ADb.Rollback();
    return false;
  }
  // Groups start at index have. For example, a database at version 1 with three groups runs
  // indices 1 and 2 and records versions 2 and 3.
  for (int v = have; v < SchemaVersion(); ++v) {
    for (const char* step : kMigrations[static_cast<size_t>(v)]) {
      // Any failing statement rolls back the whole run, including groups that already finished in
      // this call. The next start then retries from the same version.
      if (ADb.Exec(Dialect(step, kind), {}) != deNone) {
        AErr = ADb.LastError();
        ADb.Rollback();
        return false;
      }
    }
    // Each group records its own version inside the same transaction, so the tables and the
    // version rows are kept or lost together.
    ADb.Exec("INSERT INTO schema_version (version) VALUES (?)", {std::int64_t(v + 1)});
  }
  // Nothing is kept unless the commit succeeds. On failure the error is reported and the
  // transaction is rolled back.
  if (ADb.Commit() != deNone) {
    AErr = ADb.LastError();
    ADb.Rollback();
    return false;
  }
  return true;
}

}  // namespace kel
