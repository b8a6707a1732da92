/*
 * Implements the storage interface twice, over SQLite and over libpq, and hands connections out
 * through a pool. OpenDb picks the backend by the URL's prefix. Each backend's Exec prepares a
 * statement once per SQL text, binds the parameters and converts result columns into the three-way
 * TDbValue. On SQLite a mutex per file path is held from a write Begin until Commit succeeds or
 * Rollback runs. A lease rolls back any open transaction before its connection goes back to the
 * pool's free list.
 */
#include "server/db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <map>
#include <unordered_map>

namespace kel {

// A stored integer comes back as is. Text is parsed with from_chars, which stops at the first
// non-digit, so "42abc" gives 42, and leaves 0 when no number starts it. Null or a column past the
// end gives 0.
std::int64_t TDbRow::Int(size_t i) const {
  if (i >= Cols.size()) return 0;
  if (const auto* v = std::get_if<std::int64_t>(&Cols[i])) return *v;
  if (const auto* s = std::get_if<std::string>(&Cols[i])) {
    std::int64_t v = 0;
    std::from_chars(s->data(), s->data() + s->size(), v);
    return v;
  }
  return 0;
}

// The mirror of Int: an integer is printed in decimal, so 7 gives "7". Null or a missing column
// gives an empty string.
std::string TDbRow::Str(size_t i) const {
  if (i >= Cols.size()) return {};
  if (const auto* s = std::get_if<std::string>(&Cols[i])) return *s;
  if (const auto* v = std::get_if<std::int64_t>(&Cols[i])) return std::to_string(*v);
  return {};
}

namespace {

// ---- SQLite -------------------------------------------------------------------------------

// Writers of one file in this process queue on a mutex before SQLite's own lock: its busy
// handler sleeps in growing steps and lets a writer starve for seconds under load.
std::shared_ptr<std::mutex> FileWriteLock(const std::string& APath) {
  static std::mutex guard;
  // Entries hold weak pointers, so a path's mutex lives only while some open connection keeps its
  // shared pointer. Once none does, lock() yields null and the next Open makes a fresh mutex under
  // the same key.
  static std::map<std::string, std::weak_ptr<std::mutex>> locks;
  std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<std::mutex> m = locks[APath].lock();
  if (!m) {
    m = std::make_shared<std::mutex>();
    locks[APath] = m;
  }
  return m;
}

// Owns one sqlite3 handle and its prepared statements keyed by SQL text. The handle is opened
// without SQLite's own mutex, so only one thread may use it at a time.
class TSqliteDb final : public IDb {
 public:
  // Release comes first so that a connection destroyed during a write never leaves the shared file
  // mutex locked.
  ~TSqliteDb() override {
    Release();
    for (auto& [sql, st] : FStmts) sqlite3_finalize(st);
    if (FDb) sqlite3_close(FDb);
  }

  bool Open(const std::string& APath, std::string& AErr) {
    // Each in-memory database is a world of its own; files share one queue of writers.
    if (APath != ":memory:") FWriteLock = FileWriteLock(APath);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(APath.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
      AErr = FDb ? sqlite3_errmsg(FDb) : "sqlite";
      return false;
    }
    // Writers wait for each other instead of failing; WAL lets readers run beside a writer,
    // and synchronous=FULL makes every commit durable before it is acknowledged.
    sqlite3_busy_timeout(FDb, 10000);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                               "PRAGMA foreign_keys=ON", "PRAGMA temp_store=MEMORY"}) {
      if (sqlite3_exec(FDb, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
        AErr = sqlite3_errmsg(FDb);
        return false;
      }
    }
    return true;
  }

  TDbError Exec(std::string_view ASql, const std::vector<TDbValue>& AParams,
                std::vector<TDbRow>* ARows) override {
    if (ARows) ARows->clear();
    sqlite3_stmt* st = Prepared(ASql);
    if (!st) return deOther;
    int i = 1;
    for (const TDbValue& v : AParams) {
      if (const auto* n = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(st, i, *n);
      else if (const auto* s = std::get_if<std::string>(&v))
        sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(st, i);
      ++i;
    }
    TDbError result = deNone;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc == SQLITE_ROW) {
        // Without a row vector the statement still steps to SQLITE_DONE, so its rows are drained
        // and discarded.
        if (!ARows) continue;
        TDbRow row;
        const int n = sqlite3_column_count(st);
        row.Cols.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
          switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
              row.Cols.emplace_back(std::int64_t(sqlite3_column_int64(st, c)));
              break;
            case SQLITE_NULL:
              row.Cols.emplace_back(nullptr);
              break;
            // Floats and blobs land here too and are kept as the bytes sqlite3_column_text gives,
            // so callers read them as text.
            default: {
              const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
              row.Cols.emplace_back(
                  std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, c))));
            }
          }
        }
        ARows->push_back(std::move(row));
        continue;
      }
      FError = sqlite3_errmsg(FDb);
      // Masking to the low byte turns an extended result code into its primary code, so every kind
      // of constraint failure maps to deConstraint.
      const int base = rc & 0xff;
      result = base == SQLITE_CONSTRAINT                        ? deConstraint
               : (base == SQLITE_BUSY || base == SQLITE_LOCKED) ? deBusy
                                                                : deOther;
      break;
    }
    // The reset and the cleared bindings leave the cached statement ready for the next Exec, even
    // after an error. Without them a later call would continue the old run or keep earlier
    // parameters.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return result;
  }

  TDbError Begin(bool AWrite) override {
    // The in-process mutex is taken before BEGIN IMMEDIATE, so writers of the same file queue here
    // and not in SQLite's busy handler. Readers and in-memory databases skip it.
    if (AWrite && FWriteLock) {
      FWriteLock->lock();
      FHolding = true;
    }
    const TDbError e = Exec(AWrite ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED", {}, nullptr);
    if (e != deNone) Release();
    return e;
  }
  TDbError Commit() override {
    const TDbError e = Exec("COMMIT", {}, nullptr);
    // Only a successful COMMIT frees the mutex; after a failed one the transaction stays with this
    // connection until Rollback.
    if (e == deNone) Release();
    return e;
  }
  void Rollback() override {
    // ROLLBACK is sent only while a transaction is open (autocommit off). The mutex is released
    // either way, and Release ignores a second call.
    if (!sqlite3_get_autocommit(FDb)) Exec("ROLLBACK", {}, nullptr);
    Release();
  }
  TDbError Lock(std::int64_t, std::int64_t) override { return deNone; }
  std::int64_t Changes() override { return sqlite3_changes64(FDb); }
  std::string Kind() const override { return "sqlite"; }
  std::string LastError() const override { return FError; }

 private:
  sqlite3* FDb = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> FStmts;
  std::string FError;
  std::shared_ptr<std::mutex> FWriteLock;
  bool FHolding = false;

  void Release() {
    if (!FHolding) return;
    FHolding = false;
    FWriteLock->unlock();
  }

  // Each distinct SQL text is prepared once and kept until the connection closes. A failed prepare
  // is not cached, so the same text is tried again on the next call.
  sqlite3_stmt* Prepared(std::string_view ASql) {
    std::string key(ASql);
    auto it = FStmts.find(key);
    if (it != FStmts.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(FDb, key.c_str(), static_cast<int>(key.size()),
                           SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      FError = sqlite3_errmsg(FDb);
      sqlite3_finalize(st);
      return nullptr;
    }
    FStmts.emplace(std::move(key), st);
    return st;
  }
};

// ---- PostgreSQL ---------------------------------------------------------------------------

class TPgDb final : public IDb {
 public:
  ~TPgDb() override {
    if (FConn) PQfinish(FConn);
  }

  bool Open(const std::string& AUrl, std::string& AErr) {
    FConn = PQconnectdb(AUrl.c_str());
    if (!FConn || PQstatus(FConn) != CONNECTION_OK) {
      AErr = FConn ? PQerrorMessage(FConn) : "libpq";
      return false;
    }
    Exec("SET client_min_messages TO warning", {}, nullptr);
    return true;
  }

  TDbError Exec(std::string_view ASql, const std::vector<TDbValue>& AParams,
                std::vector<TDbRow>* ARows) override {
    if (ARows) ARows->clear();
    const std::string& name = StatementName(ASql);
    if (name.empty()) return deOther;
    // Integers become decimal text held in texts, so the pointers in values stay valid through the
    // call. A null parameter keeps its null pointer, which libpq sends as SQL NULL.
    std::vector<std::string> texts(AParams.size());
    std::vector<const char*> values(AParams.size(), nullptr);
    for (size_t i = 0; i < AParams.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&AParams[i])) {
        texts[i] = std::to_string(*n);
        values[i] = texts[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&AParams[i])) {
        values[i] = s->c_str();
      }
    }
    PGresult* res = PQexecPrepared(FConn, name.c_str(), static_cast<int>(values.size()),
                                   values.data(), nullptr, nullptr, 0);
    const TDbError err = Check(res);
    if (err == deNone) {
      // The count is reset only on success, so after a failure Changes still reports the earlier
      // statement. A command that reports no count leaves 0.
      FChanges = 0;
      const char* ct = PQcmdTuples(res);
      if (ct && *ct) std::from_chars(ct, ct + std::char_traits<char>::length(ct), FChanges);
      if (ARows && PQresultStatus(res) == PGRES_TUPLES_OK) {
        const int rows = PQntuples(res), cols = PQnfields(res);
        ARows->reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
          TDbRow row;
          for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(res, r, c)) {
              row.Cols.emplace_back(nullptr);
              continue;
            }
            const Oid type = PQftype(res, c);
            std::string text(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c)));
            // int8, int4, int2 and bool come back as numbers, everything else as text.
            if (type == 20 || type == 23 || type == 21) {
              std::int64_t v = 0;
              std::from_chars(text.data(), text.data() + text.size(), v);
              row.Cols.emplace_back(v);
            } else if (type == 16) {
              row.Cols.emplace_back(std::int64_t(text == "t" ? 1 : 0));
            } else {
              row.Cols.emplace_back(std::move(text));
            }
          }
          ARows->push_back(std::move(row));
        }
      }
    }
    PQclear(res);
    return err;
  }

  TDbError Begin(bool) override { return Simple("BEGIN"); }
  TDbError Commit() override { return Simple("COMMIT"); }
  void Rollback() override {
    if (PQtransactionStatus(FConn) != PQTRANS_IDLE) Simple("ROLLBACK");
  }
  // pg_advisory_xact_lock holds until the transaction ends, so Lock only serialises between Begin
  // and Commit. The key is narrowed to 32 bits to fit the two-integer form.
  TDbError Lock(std::int64_t AClass, std::int64_t AKey) override {
    return Exec("SELECT pg_advisory_xact_lock(?::integer, ?::integer)",
                {AClass, static_cast<std::int64_t>(static_cast<std::int32_t>(AKey))}, nullptr);
  }
  std::int64_t Changes() override { return FChanges; }
  std::string Kind() const override { return "postgresql"; }
  std::string LastError() const override { return FError; }

 private:
  PGconn* FConn = nullptr;
  std::unordered_map<std::string, std::string> FNames;
  std::string FError;
  std::int64_t FChanges = 0;

  // SQLSTATE class 23 (integrity constraint) maps to deConstraint. Serialization failure, deadlock
  // and lock not available map to deBusy, the value SQLite's busy or locked codes give. Anything
  // else is deOther.
  TDbError Check(PGresult* ARes) {
    const ExecStatusType st = PQresultStatus(ARes);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return deNone;
    FError = PQresultErrorMessage(ARes);
    const char* state = PQresultErrorField(ARes, PG_DIAG_SQLSTATE);
    const std::string code = state ? state : "";
    if (code.rfind("23", 0) == 0) return deConstraint;
    if (code == "40001" || code == "40P01" || code == "55P03") return deBusy;
    return deOther;
  }

  TDbError Simple(const char* ASql) {
    PGresult* res = PQexec(FConn, ASql);
    const TDbError err = Check(res);
    PQclear(res);
    return err;
  }

  // Statements are prepared once per connection; "?" becomes $1, $2, ….
  const std::string& StatementName(std::string_view ASql) {
    static const std::string kNone;
    std::string key(ASql);
    auto it = FNames.find(key);
    if (it != FNames.end()) return it->second;
    std::string sql;
    int n = 0;
    bool quoted = false;
    for (char c : key) {
      // A single quote toggles literal mode, so a "?" inside a string literal stays as written:
      // "SELECT ?, 'a?', ?" becomes "SELECT $1, 'a?', $2".
      if (c == '\'') quoted = !quoted;
      if (c == '?' && !quoted) {
        sql += '$' + std::to_string(++n);
      } else {
        sql += c;
      }
    }
    std::string name = "s" + std::to_string(FNames.size());
    PGresult* res = PQprepare(FConn, name.c_str(), sql.c_str(), 0, nullptr);
    const TDbError err = Check(res);
    PQclear(res);
    if (err != deNone) return kNone;
    return FNames.emplace(std::move(key), std::move(name)).first->second;
  }
};

}  // namespace

std::unique_ptr<IDb> OpenDb(const std::string& AUrl, std::string& AErr) {
  // The seven-character prefix "sqlite:" is cut off, so "sqlite::memory:" opens ":memory:".
  // PostgreSQL URLs go to libpq whole.
  if (AUrl.rfind("sqlite:", 0) == 0) {
    auto db = std::make_unique<TSqliteDb>();
    if (!db->Open(AUrl.substr(7), AErr)) return nullptr;
    return db;
  }
  if (AUrl.rfind("postgresql://", 0) == 0 || AUrl.rfind("postgres://", 0) == 0) {
    auto db = std::make_unique<TPgDb>();
    if (!db->Open(AUrl, AErr)) return nullptr;
    return db;
  }
  AErr = "databáze musí být sqlite:CESTA nebo postgresql://…";
  return nullptr;
}

TDbPool::TLease::~TLease() {
  if (!FDb || !FPool) return;
  // Rolling back first means a pooled connection never carries an open transaction, or the SQLite
  // file mutex, into its next lease.
  FDb->Rollback();
  std::lock_guard<std::mutex> lock(FPool->FLock);
  FPool->FFree.push_back(std::move(FDb));
}

// The most recently returned connection is reused first. The pool lock is dropped before OpenDb,
// so a slow connect does not hold up other threads. A failed open gives a lease that tests false,
// with AErr filled.
TDbPool::TLease TDbPool::Acquire(std::string& AErr) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FFree.empty()) {
      std::unique_ptr<IDb> db = std::move(FFree.back());
      FFree.pop_back();
      return TLease(this, std::move(db));
    }
  }
  return TLease(this, OpenDb(FUrl, AErr));
}

}  // namespace kel
