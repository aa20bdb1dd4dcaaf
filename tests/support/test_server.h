// Loopback servers for the network tests: a certificate authority made with openssl at test
// time, an HTTP(S) server answering set replies, and ports that refuse or never answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Certificates made once per process in a temporary folder (removed at exit): a test
// authority, server pairs it signed for 127.0.0.1 and localhost and for another name only, and
// a pair signed by an authority no client trusts.
struct TestCertificates
{
    std::string caFile;
    std::string serverCert, serverKey;       // 127.0.0.1 and localhost
    std::string otherNameCert, otherNameKey; // only "other.example"
    std::string unknownCert, unknownKey;     // 127.0.0.1, from an unknown authority

    // Empty paths when openssl failed.
    static const TestCertificates& Get();
};

// What the server answers for one path.
struct TestReply
{
    int status = 200;
    // The body, sent in these parts with pauseMs between them.
    std::vector<std::string> parts;
    int pauseMs = 0;
    // The Content-Length sent when above the parts' total: the connection is cut after them.
    std::int64_t announcedLength = -1;
    std::string location; // a Location header when not empty
};

// A reply of status 200 with this body, sent in these parts.
TestReply ReplyOf(std::vector<std::string> parts);

// One request as the server saw it.
struct TestRequest
{
    std::string target; // path and query
    std::string userAgent;
};

// An HTTPS server (or plain HTTP without a certificate) on 127.0.0.1 and a free port, serving
// from its own thread until destroyed. Paths without a reply answer 404.
class TestHttpServer
{
  public:
    TestHttpServer(const std::string& certFile, const std::string& keyFile);
    // Plain HTTP.
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // False when the server could not start.
    bool Running() const { return port_ > 0; }
    // "127.0.0.1:port", as it follows "https://".
    std::string Authority() const;
    void Serve(const std::string& path, const TestReply& reply);
    std::vector<TestRequest> Requests() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// An HTTPS server with the test authority's certificate for 127.0.0.1, whose authority the
// process trusts (CORVELLA_CA_FILE) while the server lives. Not running when openssl failed.
class TrustedTestServer : public TestHttpServer
{
  public:
    TrustedTestServer();
    ~TrustedTestServer();
};

// Three servers no client may accept, each answering "/file" with "x": plain HTTP, HTTPS with
// a certificate of the test authority for another name only, and HTTPS from an unknown
// authority.
struct UntrustedServers
{
    UntrustedServers();
    bool Running() const { return plain.Running() && otherName.Running() && unknown.Running(); }

    TestHttpServer plain, otherName, unknown;
};

// A port on 127.0.0.1 that takes connections and never answers, and one that refuses them.
class SilentPort
{
  public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};
int RefusingPort();
