/*
 * Converts one game action to a JSON object with short keys and back again. Reading is lenient:
 * integers, unsigned values and in-range floats all count, and every field is clamped to its type
 * rather than wrapped. ActionFromJson resets the action first, so a rejected input leaves a
 * default action.
 */
#include "records/action_wire.h"

#include <cstdint>

namespace kel {

namespace {

// Floats are truncated toward zero (2.9 reads 2). The ±9.2e18 bound keeps the cast inside int64.
// Strings, booleans and null return false and leave v untouched.
bool IntOf(const Json& o, const char* key, std::int64_t& v) {
  auto it = o.find(key);
  if (it == o.end()) return false;
  if (it->is_number_integer())
    v = it->get<std::int64_t>();
  else if (it->is_number_unsigned())
    v = static_cast<std::int64_t>(it->get<std::uint64_t>());
  else if (it->is_number_float() && it->get<double>() > -9.2e18 && it->get<double>() < 9.2e18)
    v = static_cast<std::int64_t>(it->get<double>());
  else
    return false;
  return true;
}

// Saturates instead of wrapping, so a huge index can never alias a real ship.
std::int32_t Sat32(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

std::int32_t I32Or0(const Json& o, const char* key) {
  std::int64_t v = 0;
  // A missing or non-numeric key leaves v at 0, so the field reads 0.
  IntOf(o, key, v);
  return Sat32(v);
}

}  // namespace

Json ActionToJson(const TGameAction& a) {
  Json j = Json::object();
  j["kind"] = static_cast<int>(a.Kind);
  j["u"] = a.UnitIndex;
  j["mq"] = a.MoveTo.Q;
  j["mr"] = a.MoveTo.R;
  j["f"] = a.NewFacing;
  j["aq"] = a.AttackTarget.Q;
  j["ar"] = a.AttackTarget.R;
  j["ab"] = a.AbilityId;
  j["c"] = a.Cost;
  j["ha"] = a.HasAttack;
  return j;
}

bool ActionFromJson(const Json& v, TGameAction& a) {
  a = TGameAction{};
  if (!v.is_object()) return false;
  std::int64_t kind = 0, u = 0;
  if (!IntOf(v, "kind", kind) || !IntOf(v, "u", u)) return false;
  // The range is checked before the cast, so no kind outside the enum's first six values is ever
  // stored.
  if (kind < 0 || kind > 5) return false;
  a.Kind = static_cast<TActionKind>(kind);
  a.UnitIndex = Sat32(u);
  a.MoveTo = {I32Or0(v, "mq"), I32Or0(v, "mr")};
  // Only the low byte of the heading counts.
  std::int64_t f = 0;
  IntOf(v, "f", f);
  // For example, 257 becomes 1 and -1 becomes 255.
  a.NewFacing = static_cast<Byte>(f & 0xFF);
  a.AttackTarget = {I32Or0(v, "aq"), I32Or0(v, "ar")};
  a.AbilityId = I32Or0(v, "ab");
  a.Cost = I32Or0(v, "c");
  auto ha = v.find("ha");
  if (ha != v.end()) {
    // A boolean or any number is accepted, with any nonzero number meaning true. Other types, or a
    // missing key, leave HasAttack at its default.
    if (ha->is_boolean())
      a.HasAttack = ha->get<bool>();
    else if (ha->is_number())
      a.HasAttack = ha->get<double>() != 0;
  }
  return true;
}

}  // namespace kel
