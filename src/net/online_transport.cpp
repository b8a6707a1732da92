#include "net/online_transport.h"

namespace kel {

struct TOnlineTransport::TWork {};

std::shared_ptr<TOnlineTransport> TOnlineTransport::Create(TOnlineWorker& AWorker, IUiQueue& AQueue,
                                                           std::int32_t AProto, std::int32_t ARules,
                                                           std::string AMapHash, bool APublic,
                                                           bool ABotOk) {
  return std::shared_ptr<TOnlineTransport>(
      new TOnlineTransport(AWorker, AQueue, AProto, ARules, std::move(AMapHash), APublic, ABotOk));
}

TOnlineTransport::TOnlineTransport(TOnlineWorker& AWorker, IUiQueue& AQueue, std::int32_t AProto,
                                   std::int32_t ARules, std::string AMapHash, bool APublic,
                                   bool ABotOk)
    : FWorker(AWorker),
      FQueue(AQueue),
      FProto(AProto),
      FRules(ARules),
      FMapHash(std::move(AMapHash)),
      FPublic(APublic),
      FBotOk(ABotOk),
      FWork(std::make_unique<TWork>()) {}

TOnlineTransport::~TOnlineTransport() {
  FWorker.ClearTick(this);
}

bool TOnlineTransport::CreateGame(const Json&, const Json&, std::int32_t, Byte, bool,
                                  const std::string&, std::string& ACode) {
  ACode.clear();
  return true;
}
bool TOnlineTransport::JoinGame(const std::string&, const Json&) {
  return true;
}
bool TOnlineTransport::QuickMatch(const Json&, const Json&, std::int32_t, Byte) {
  return true;
}
void TOnlineTransport::SendAction(std::int32_t, const Json&) {}
void TOnlineTransport::SendEndTurn(std::int32_t, std::int64_t, int, int) {}
void TOnlineTransport::Report(int, int) {}
void TOnlineTransport::SendEmote(int) {}
void TOnlineTransport::Leave(const std::string&) {}
void TOnlineTransport::Poll() {}
void TOnlineTransport::SetPaused(bool APaused) {
  FPaused = APaused;
}
void TOnlineTransport::Ready() {}

}  // namespace kel
