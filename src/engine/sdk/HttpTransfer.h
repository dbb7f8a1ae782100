// What every HTTP transfer of the game sets on its libcurl handle: only https and http, no
// redirects, TLS peer and host verified, the caller's connect and total timeouts, and no signals
// (transfers run on worker threads).
#pragma once

#include <curl/curl.h>

namespace ft::http {

inline void setSafeTransfer(CURL* c, long connectTimeoutMs, long totalTimeoutMs) {
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

}  // namespace ft::http
