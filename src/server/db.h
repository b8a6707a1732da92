// The service's storage connection: one SQL dialect with "?" placeholders and bound
// parameters only, over SQLite (one file, WAL) or PostgreSQL (libpq). A connection is used
// by one thread at a time; the pool hands them out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kel {

using TDbValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct TDbRow {
  std::vector<TDbValue> Cols;
  bool IsNull(size_t i) const { return i >= Cols.size() || Cols[i].index() == 0; }
  std::int64_t Int(size_t i) const;
  std::string Str(size_t i) const;
};

enum TDbError : std::uint8_t { deNone = 0, deConstraint, deBusy, deOther };

class IDb {
 public:
  virtual ~IDb() = default;
  // Runs one statement; rows (when asked for) replace ARows. Failures are values.
  virtual TDbError Exec(std::string_view ASql, const std::vector<TDbValue>& AParams,
                        std::vector<TDbRow>* ARows = nullptr) = 0;
  // Writes take the database's write lock at once (SQLite) or plain transactions whose
  // conflicting parts take Lock (PostgreSQL).
  virtual TDbError Begin(bool AWrite) = 0;
  virtual TDbError Commit() = 0;
  virtual void Rollback() = 0;
  // Serialises writers that touch the same thing (a game, the matchmaker) until commit;
  // nothing to do where the write transaction already holds the whole database.
  virtual TDbError Lock(std::int64_t AClass, std::int64_t AKey) = 0;
  // Rows the last statement changed.
  virtual std::int64_t Changes() = 0;
  // "sqlite" or "postgresql": the schema's few words that differ.
  virtual std::string Kind() const = 0;
  virtual std::string LastError() const = 0;
};

// Opens "sqlite:PATH", "sqlite::memory:" (one shared in-memory database per process and
// path), "postgresql://…" or "postgres://…"; null and AErr filled on failure.
std::unique_ptr<IDb> OpenDb(const std::string& AUrl, std::string& AErr);

// Connections handed out to request threads; each is returned when the lease ends.
class TDbPool {
 public:
  explicit TDbPool(std::string AUrl) : FUrl(std::move(AUrl)) {}
  class TLease {
   public:
    TLease(TDbPool* APool, std::unique_ptr<IDb> ADb) : FPool(APool), FDb(std::move(ADb)) {}
    TLease(TLease&&) = default;
    TLease& operator=(TLease&&) = default;
    ~TLease();
    IDb* operator->() { return FDb.get(); }
    IDb& operator*() { return *FDb; }
    explicit operator bool() const { return FDb != nullptr; }

   private:
    TDbPool* FPool;
    std::unique_ptr<IDb> FDb;
  };
  TLease Acquire(std::string& AErr);
  const std::string& Url() const { return FUrl; }

 private:
  std::string FUrl;
  std::mutex FLock;
  std::vector<std::unique_ptr<IDb>> FFree;
  friend class TLease;
};

// Brings the schema up to the newest version; false with AErr on failure.
bool MigrateSchema(IDb& ADb, std::string& AErr);
// The newest schema version.
int SchemaVersion();

}  // namespace kel
