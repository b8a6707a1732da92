/*
 * Implements the owner-thread side of the peer line protocol, plus the connect string. OnLine
 * routes each line by role and connection. On a host, any connection other than the accepted guest
 * is a caller whose first line must be a HELLO with the right token. On a guest, the first line
 * after the HELLO sent by OnClientOpen must be WELCOME. After that, only the peer connection's
 * lines reach GameLine, which answers ACTION with ACK or NACK and treats BYE as a goodbye.
 * Subclasses supply WriteLine and CloseConn and report reads through OnLine, OnOversized and
 * OnClosed.
 */
#include "net/net_link.h"

#include "rules/text_util.h"

namespace kel {

std::string MakeConnectString(const std::string& AGameId, const std::string& AAddress, int APort,
                              const std::string& AToken) {
  return AGameId + "|" + AAddress + ":" + std::to_string(APort) + "|" + AToken;
}

bool ParseConnectString(std::string_view ACode, const std::string& AGameId, std::string& AAddress,
                        int& APort, std::string& AToken) {
  const std::vector<std::string_view> parts = Split(ACode, '|');
  // A third part is the token; parts beyond the third are ignored.
  if (parts.size() < 2 || parts[0] != AGameId) return false;
  const std::vector<std::string_view> hp = Split(parts[1], ':');
  // An address with colons of its own, such as an IPv6 literal, splits into more than two pieces
  // and is refused.
  if (hp.size() != 2 || hp[0].empty()) return false;
  AAddress = std::string(hp[0]);
  AToken = parts.size() > 2 ? std::string(parts[2]) : std::string();
  int port = 0;
  // At most five digits keep the accumulated port within 99999, so it cannot overflow an int.
  bool num = !hp[1].empty() && hp[1].size() <= 5;
  for (char c : hp[1]) {
    if (c < '0' || c > '9') {
      num = false;
      break;
    }
    port = port * 10 + (c - '0');
  }
  // A bad port still returns true: "8080" gives 8080, while "70000", "0" or "80x" fall back to
  // 19840.
  APort = num && port > 0 && port <= 65535 ? port : 19840;
  return true;
}

Json ParseLinkLine(std::string_view ALine) {
  // A line holds one flat message with a few small objects inside.
  Json j = JsonParse(ALine, 16);
  // Arrays, numbers and strings also become a discarded value, so callers only need to test
  // is_object.
  if (!j.is_object()) return Json(Json::value_t::discarded);
  return j;
}

namespace {

std::string StrOf(const Json& j, const char* key) {
  auto it = j.find(key);
  // A missing key or a non-string value reads as an empty string, so a wrongly typed "type" counts
  // as an unknown one.
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Line(const Json& j) {
  return JsonDump(j);
}

}  // namespace

TNetLinkBase::TNetLinkBase(std::string APlayerName, std::string AGameId, std::string AToken)
    : FPlayerName(std::move(APlayerName)), FGameId(std::move(AGameId)), FToken(std::move(AToken)) {}

void TNetLinkBase::Log(const std::string& ALine) const {
  if (FEvents.OnLog) FEvents.OnLog(ALine);
}

bool TNetLinkBase::SendGameAction(int ATurn, const Json& AData) {
  // True only means the line was handed to WriteLine, not that it arrived.
  if (!FConnected) return false;
  Json j = Json::object();
  j["type"] = "ACTION";
  j["turn"] = ATurn;
  j["data"] = AData;
  WriteLine(PeerConn(), Line(j));
  return true;
}

void TNetLinkBase::BeginHost() {
  // An empty guest slot lets HostCallerLine accept the first HELLO that carries the right token.
  FGuestConn = -1;
  FRemoteName.clear();
  FConnected = false;
  FStopping = false;
  FBadRun.clear();
  FRole = nrHostServer;
}

void TNetLinkBase::DisconnectBase(const std::string& AReason) {
  if (FConnected) WriteLine(PeerConn(), R"({"type":"BYE"})");
  // FStopping is set before the sockets close, so the OnClosed reports that follow raise no
  // OnDisconnected.
  FStopping = true;
  FConnected = false;
  FHandshaking = false;
  if (FGuestConn >= 0) CloseConn(FGuestConn);
  if (FClientConn >= 0) CloseConn(FClientConn);
  FGuestConn = FClientConn = -1;
  FBadRun.clear();
  FRole = nrDisconnected;
  Log("Odpojeno. " + AReason);
}

void TNetLinkBase::OnClientOpen(int AConn) {
  FClientConn = AConn;
  FHandshaking = true;
  FStopping = false;
  FRemoteName.clear();
  Json j = Json::object();
  j["type"] = "HELLO";
  j["token"] = FToken;
  j["clientName"] = FPlayerName;
  WriteLine(AConn, Line(j));
}

void TNetLinkBase::OnClientFailed(const std::string& AReason) {
  Log("GUEST connect selhal: " + AReason);
  FHandshaking = false;
  FClientConn = -1;
  if (FEvents.OnConnectFailed) FEvents.OnConnectFailed(AReason);
}

void TNetLinkBase::OnLine(int AConn, std::string_view ALine) {
  if (ALine.empty()) return;
  const Json j = ParseLinkLine(ALine);
  const std::string type = j.is_object() ? StrOf(j, "type") : std::string();
  // Checked first, so a caller that was never accepted can never reach GameLine.
  if (FRole == nrHostServer && AConn != FGuestConn) {
    HostCallerLine(AConn, j, type);
    return;
  }
  if (FHandshaking && AConn == FClientConn) {
    // A DENY, an unreadable line or anything else ends the attempt as a failure.
    if (type != "WELCOME") {
      CloseConn(AConn);
      OnClientFailed("hostitel odmítl spojení");
      return;
    }
    FHandshaking = false;
    FRemoteName = StrOf(j, "hostName");
    FRole = nrClient;
    FConnected = true;
    if (FEvents.OnConnected) FEvents.OnConnected(FRemoteName, false);
    Log("GUEST: pripojen k \"" + FRemoteName + "\"");
    return;
  }
  // Lines from any other connection are ignored.
  if (FConnected && AConn == PeerConn()) GameLine(AConn, j);
}

void TNetLinkBase::HostCallerLine(int AConn, const Json& j, std::string_view type) {
  const bool hello = type == "HELLO";
  const std::string token = j.is_object() ? StrOf(j, "token") : std::string();
  // Refused cases: not a HELLO, a wrong token when the host has one (an empty FToken takes any
  // token), or a guest already accepted.
  if (!hello || (!FToken.empty() && token != FToken) || FGuestConn >= 0) {
    // A caller that is not a fresh guest of this game goes; the host keeps waiting.
    WriteLine(AConn, R"({"type":"DENY"})");
    CloseConn(AConn);
    Log("HOST: odmitnuto spojeni (" + std::string(type) + ")");
    return;
  }
  FGuestConn = AConn;
  FRemoteName = StrOf(j, "clientName");
  Json w = Json::object();
  w["type"] = "WELCOME";
  w["hostName"] = FPlayerName;
  WriteLine(AConn, Line(w));
  FConnected = true;
  FStopping = false;
  if (FEvents.OnConnected) FEvents.OnConnected(FRemoteName, true);
  Log("HOST: pripojen \"" + FRemoteName + "\"");
}

void TNetLinkBase::GameLine(int AConn, const Json& j) {
  if (!j.is_object()) {
    Bad(AConn, "nečitelný řádek");
    return;
  }
  // A readable line resets the run, so kMaxBadLines counts consecutive bad lines only.
  FBadRun.erase(AConn);
  const std::string type = StrOf(j, "type");
  if (type == "ACTION") {
    std::int64_t turn = 0;
    if (auto it = j.find("turn"); it != j.end() && it->is_number_integer())
      turn = it->get<std::int64_t>();
    std::string reason;
    const bool ok = FEvents.OnReceiveAction ? FEvents.OnReceiveAction(j, reason) : true;
    // The handler may have disconnected or replaced the peer; no answer goes out then.
    if (!FConnected || AConn != PeerConn()) return;  // the handler left the game
    Json a = Json::object();
    a["type"] = ok ? "ACK" : "NACK";
    a["turn"] = turn;
    if (!ok) a["reason"] = reason;
    WriteLine(AConn, Line(a));
  } else if (type == "BYE") {
    FConnected = false;
    // The host drops the guest and can take a new one; the guest sets FStopping so the coming
    // socket close raises no second OnDisconnected.
    if (FRole == nrHostServer) {
      CloseConn(FGuestConn);
      FGuestConn = -1;
    } else {
      FStopping = true;
    }
    if (FEvents.OnDisconnected) FEvents.OnDisconnected("BYE");
  }
  // ACK, NACK and anything else: nothing to do.
}

void TNetLinkBase::Bad(int AConn, const std::string& AWhy) {
  Log("Síť: řádek od soupeře zahozen (" + AWhy + ")");
  // With kMaxBadLines at 8, lines one to seven only log, and the eighth closes the connection.
  if (++FBadRun[AConn] < kMaxBadLines) return;
  Log("Síť: soupeř posílá jen nesmysly — spojení ukončeno");
  CloseConn(AConn);
  // Called directly, so the owner's state changes at once, without waiting for the subclass to
  // report the close.
  OnClosed(AConn);
}

void TNetLinkBase::OnOversized(int AConn) {
  Log("Síť: příliš dlouhý řádek zahozen (více než 64 KiB)");
  if (FRole == nrHostServer && AConn != FGuestConn) {
    // An oversized first line from a caller is refused like any line that is not a HELLO.
    HostCallerLine(AConn, Json(Json::value_t::discarded), "");
    return;
  }
  if (FHandshaking && AConn == FClientConn) {
    CloseConn(AConn);
    OnClientFailed("hostitel odmítl spojení");
    return;
  }
  if (FConnected && AConn == PeerConn()) Bad(AConn, "příliš dlouhý");
}

void TNetLinkBase::OnClosed(int AConn) {
  FBadRun.erase(AConn);
  if (FRole == nrHostServer && AConn == FGuestConn && AConn >= 0) {
    FGuestConn = -1;
    const bool was = FConnected;
    FConnected = false;
    Log("HOST: guest odpojen");
    // Only a drop that was neither expected nor part of a handshake is reported as a disconnect.
    if (was && !FStopping && FEvents.OnDisconnected) FEvents.OnDisconnected("");
  } else if (AConn == FClientConn && AConn >= 0) {
    FClientConn = -1;
    if (FHandshaking) {
      OnClientFailed("spojení ukončeno");
      return;
    }
    const bool was = FConnected;
    FConnected = false;
    if (was && !FStopping && FEvents.OnDisconnected) FEvents.OnDisconnected("");
  }
}

}  // namespace kel
