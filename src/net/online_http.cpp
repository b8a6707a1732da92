// The HTTP layer under the online client (libcurl) and the service endpoint setting.
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <mutex>

#include "net/net_settings.h"
#include "net/online_client.h"
#include "rules/text_util.h"

#ifndef KEL_ONLINE_URL_DEFAULT
// The built-in endpoint, replaceable at build time; OnlineUrlFromEnv falls back to it when the
// environment gives none.
#define KEL_ONLINE_URL_DEFAULT "http://127.0.0.1:19850/?r="
#endif

namespace kel {

namespace {

// Collects one Post's answer body; TooLarge records that Max was exceeded, so Post can report an
// oversize answer rather than a network failure.
struct TSink {
  std::string Body;
  size_t Max = 0;
  bool TooLarge = false;
};

size_t OnData(char* AData, size_t ASize, size_t ACount, void* AUser) {
  auto* sink = static_cast<TSink*>(AUser);
  const size_t n = ASize * ACount;
  // The check comes before appending, so Body never exceeds Max: with 10 bytes of room left, a
  // 16-byte chunk is refused whole.
  if (sink->Body.size() + n > sink->Max) {
    sink->TooLarge = true;
    return 0;  // aborts the transfer
  }
  sink->Body.append(AData, n);
  return n;
}

// The guard looks at the address curl actually connects to, so a name that resolves
// elsewhere cannot slip past it.
curl_socket_t OnOpenSocket(void*, curlsocktype, struct curl_sockaddr* AAddr) {
  // With the guard on, a refused address returns CURL_SOCKET_BAD, which libcurl treats as a failed
  // connect.
  if (LoopbackOnly()) {
    bool loop = false;
    if (AAddr->family == AF_INET) {
      const auto* a = reinterpret_cast<const sockaddr_in*>(&AAddr->addr);
      loop = (ntohl(a->sin_addr.s_addr) >> 24) == 127;
    } else if (AAddr->family == AF_INET6) {
      const auto* a = reinterpret_cast<const sockaddr_in6*>(&AAddr->addr);
      loop = IN6_IS_ADDR_LOOPBACK(&a->sin6_addr);
    }
    if (!loop) return CURL_SOCKET_BAD;
  }
  return ::socket(AAddr->family, AAddr->socktype, AAddr->protocol);
}

class TCurlPoster final : public IHttpPoster {
 public:
  explicit TCurlPoster(size_t AMax) : FMax(AMax) {
    // curl_global_init must run before the first handle; call_once runs it once per process, even
    // when posters are built on different threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FCurl = curl_easy_init();
  }
  ~TCurlPoster() override {
    if (FCurl) curl_easy_cleanup(FCurl);
  }
  TCurlPoster(const TCurlPoster&) = delete;
  TCurlPoster& operator=(const TCurlPoster&) = delete;

  // One easy handle is shared by every call on this poster, and each call rebuilds all of its
  // options from scratch.
  THttpAnswer Post(const THttpRequest& q) override {
    THttpAnswer a;
    if (!FCurl) {
      a.Error = "curl: nelze založit spojení";
      return a;
    }
    CURL* c = FCurl;
    curl_easy_reset(c);
    TSink sink;
    sink.Max = FMax;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    // An empty "Expect:" stops libcurl from adding Expect: 100-continue to the POST.
    headers = curl_slist_append(headers, "Expect:");
    std::string tokenHeader;
    if (!q.Token.empty()) {
      tokenHeader = "X-Token: " + q.Token;
      headers = curl_slist_append(headers, tokenHeader.c_str());
    }
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, q.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, q.Body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.Body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(q.ConnectTimeoutMs));
    // The overall limit covers connecting plus the transfer; the defaults give 5000 + 10000 =
    // 15000 ms.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(q.ConnectTimeoutMs) + static_cast<long>(q.TimeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // This is checked before rc because the write callback's refusal makes curl_easy_perform fail
    // even though the service answered. It is reported as answered, with the status and no body.
    if (sink.TooLarge) {
      a.Answered = true;
      a.Status = static_cast<int>(status);
      a.TooLarge = true;
      return a;
    }
    if (rc != CURLE_OK) {
      a.Error = std::string("curl: ") + (*err ? err : curl_easy_strerror(rc));
      return a;
    }
    a.Answered = true;
    a.Status = static_cast<int>(status);
    a.Body = std::move(sink.Body);
    return a;
  }

 private:
  CURL* FCurl = nullptr;
  size_t FMax;
};

}  // namespace

std::shared_ptr<IHttpPoster> MakeCurlPoster(size_t AMaxBody) {
  return std::make_shared<TCurlPoster>(AMaxBody);
}

const std::string& DefaultOnlineUrl() {
  static const std::string url = KEL_ONLINE_URL_DEFAULT;
  return url;
}

std::string OnlineUrlFromEnv() {
  const char* v = std::getenv("KEL_ONLINE_URL");
  // A value made only of whitespace counts as unset.
  if (v && !Trim(v).empty()) return std::string(Trim(v));
  return DefaultOnlineUrl();
}

std::string UrlHost(std::string_view AUrl) {
  std::string_view s = Trim(AUrl);
  const size_t scheme = s.find("://");
  if (scheme == std::string_view::npos) return {};
  s.remove_prefix(scheme + 3);
  s = s.substr(0, s.find_first_of("/?#"));
  if (const size_t at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
  // An IPv6 literal keeps its colons, so it is taken between the brackets rather than cut at the
  // first ':'. An unclosed bracket gives an empty host.
  if (!s.empty() && s[0] == '[') {
    const size_t close = s.find(']');
    return close == std::string_view::npos ? std::string() : std::string(s.substr(1, close - 1));
  }
  return AsciiLower(s.substr(0, s.find(':')));
}

bool OnlineTargetAllowed(std::string_view AUrl, bool AWithToken, std::string& AWhy) {
  const std::string host = UrlHost(AUrl);
  // The scheme is the text before "://". Without one, the whole URL is compared and fails, and so
  // does the empty host.
  const std::string scheme = AsciiLower(Trim(AUrl).substr(0, Trim(AUrl).find("://")));
  if (host.empty() || (scheme != "http" && scheme != "https")) {
    AWhy = "Adresa online služby není platná (čekám http:// nebo https://).";
    return false;
  }
  const bool loopback = IsLoopbackAddress(host);
  if (LoopbackOnly() && !loopback) {
    AWhy = "Spojení na " + host + " odmítnuto (KEL_NET_LOOPBACK_ONLY=1).";
    return false;
  }
  // With a token, plain http is allowed only to a loopback host, so X-Token never crosses a
  // network unencrypted.
  if (AWithToken && scheme == "http" && !loopback) {
    AWhy = "Online služba na " + host +
           " nemá šifrované spojení (https) — přihlašovací klíč tam neposílám.";
    return false;
  }
  return true;
}

}  // namespace kel
