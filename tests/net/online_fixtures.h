// A scripted HTTP answerer under the online client: it records every request and answers
// from a list the test fills (or with a function), so answers the real service never gives
// can be tried without a socket.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/online_client.h"

namespace kel::test {

class TScriptedHttp final : public IHttpPoster {
 public:
  THttpAnswer Post(const THttpRequest& ARequest) override {
    std::lock_guard<std::mutex> lock(FLock);
    Requests.push_back(ARequest);
    if (Answerer) return Answerer(ARequest);
    if (Answers.empty()) return {};
    THttpAnswer a = Answers.front();
    if (Answers.size() > 1 || !RepeatLast) Answers.pop_front();
    return a;
  }
  void Answer(int AStatus, std::string ABody) {
    THttpAnswer a;
    a.Answered = true;
    a.Status = AStatus;
    a.Body = std::move(ABody);
    Answers.push_back(std::move(a));
  }
  void NoAnswer(std::string AWhy = "curl: Connection refused") {
    THttpAnswer a;
    a.Error = std::move(AWhy);
    Answers.push_back(std::move(a));
  }
  // The route of request AIndex (the text after "?r=").
  std::string Route(size_t AIndex) const {
    const std::string& url = Requests.at(AIndex).Url;
    return url.substr(url.find("?r=") + 3);
  }

  std::vector<THttpRequest> Requests;
  std::deque<THttpAnswer> Answers;
  bool RepeatLast = false;  // the last answer stays for every later request
  std::function<THttpAnswer(const THttpRequest&)> Answerer;

 private:
  std::mutex FLock;
};

inline std::unique_ptr<TOnlineClient> ScriptedClient(std::shared_ptr<TScriptedHttp> AHttp,
                                                     std::string AToken = "T0KEN") {
  auto c = std::make_unique<TOnlineClient>("kel", "http://127.0.0.1:9/?r=", std::move(AHttp));
  c->Token = std::move(AToken);
  c->AppVer = "0.11.9g";
  return c;
}

}  // namespace kel::test
