/*
 * Runs real servers on loopback and makes their certificates with the openssl command. A server's
 * handler looks each request's path up in a map that tests fill through Serve, and Answer turns
 * the reply found into a response. Handler threads and the test share that map and the request
 * log, so both are touched only under the mutex in Impl. Setup failures show as empty certificate
 * paths or a port of 0.
 */
#include "test_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

bool Run(const std::string& folder, const std::string& command)
{
    // The command runs inside the folder, so the callers can name files without a path. Its output
    // is dropped and only exit status 0 counts as success.
    const std::string line = "cd '" + folder + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// An authority (name.pem, name.key).
bool MakeAuthority(const std::string& folder, const std::string& name)
{
    return Run(folder, "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                       "-nodes -days 2 -subj '/CN=" +
                           name + "' -addext basicConstraints=critical,CA:TRUE " +
                           "-addext keyUsage=critical,keyCertSign,cRLSign -keyout " + name +
                           ".key -out " + name + ".pem");
}

// A server pair (name.pem, name.key) for the subject names given, signed by authority.
bool MakeServerPair(const std::string& folder, const std::string& name,
                    const std::string& authority, const std::string& altNames)
{
    // openssl x509 -req takes the extensions from this file, so it has to exist before the second
    // command runs.
    std::ofstream(folder + "/" + name + ".ext")
        << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\n"
        << "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
    return Run(folder, "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                       "-subj '/CN=" +
                           name + "' -keyout " + name + ".key -out " + name + ".csr") &&
           Run(folder, "openssl x509 -req -in " + name + ".csr -CA " + authority + ".pem -CAkey " +
                           authority + ".key -CAcreateserial -days 2 -extfile " + name +
                           ".ext -out " + name + ".pem");
}

struct CertificateFolder
{
    TestCertificates certificates;
    std::string folder;

    CertificateFolder()
    {
        char pattern[] = "/tmp/corvella-ca-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        // Order matters: each authority must exist before it signs a pair, and the chain stops at
        // the first failure. The paths are filled in only when all the files were made, so one
        // empty path stands for a failed setup.
        const bool made = MakeAuthority(folder, "ca") && MakeAuthority(folder, "unknown-ca") &&
                          MakeServerPair(folder, "server", "ca", "IP:127.0.0.1,DNS:localhost") &&
                          MakeServerPair(folder, "other", "ca", "DNS:other.example") &&
                          MakeServerPair(folder, "unknown", "unknown-ca", "IP:127.0.0.1");
        if (!made)
            return;
        certificates = {folder + "/ca.pem",     folder + "/server.pem", folder + "/server.key",
                        folder + "/other.pem",  folder + "/other.key",  folder + "/unknown.pem",
                        folder + "/unknown.key"};
    }
    ~CertificateFolder()
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
};

std::int64_t TotalSize(const TestReply& reply)
{
    std::int64_t total = 0;
    for (const std::string& part : reply.parts)
        total += static_cast<std::int64_t>(part.size());
    return total;
}

void Answer(const TestReply& reply, httplib::Response& res)
{
    res.status = reply.status;
    if (!reply.location.empty())
        res.set_header("Location", reply.location);
    const std::int64_t total = TotalSize(reply);
    // With parts of 10 bytes in all and an announced length of 100, length is 100 and the provider
    // fails after writing 10. The default of -1 loses to the total, so such a reply is complete.
    const std::int64_t length = std::max(total, reply.announcedLength);
    if (length == 0)
    {
        res.set_content("", "application/octet-stream");
        return;
    }
    // The reply is captured by copy because httplib calls the provider after Answer has returned
    // and the caller's reply is gone.
    res.set_content_provider(
        static_cast<std::size_t>(length), "application/octet-stream",
        [reply, total, length](std::size_t offset, std::size_t, httplib::DataSink& sink)
        {
            // The first call writes every part, so a call at a later offset has nothing left to
            // send.
            if (offset != 0)
                return false;
            for (std::size_t i = 0; i < reply.parts.size(); ++i)
            {
                if (i > 0 && reply.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
                if (!sink.write(reply.parts[i].data(), reply.parts[i].size()))
                    return false;
            }
            return total == length; // false cuts the connection
        });
}

} // namespace

const TestCertificates& TestCertificates::Get()
{
    // A function-local static is built once, on first use, even with several threads asking, and
    // its destructor removes the folder at exit.
    static CertificateFolder folder;
    return folder.certificates;
}

struct TestHttpServer::Impl
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set when listening returns, so that Start stops waiting if the server never gets to run.
    std::atomic<bool> finished{false};
    mutable std::mutex mutex;
    std::map<std::string, TestReply> replies;
    std::vector<TestRequest> requests;

    void Start(int& port)
    {
        server->Get(".*",
                    [this](const httplib::Request& req, httplib::Response& res)
                    {
                        // Copied out under the lock and sent after it is released, so a reply with
                        // pauses holds up neither Serve nor Requests.
                        TestReply reply;
                        bool known = false;
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            // Logged before the lookup, so unanswered paths are recorded too. The
                            // log keeps the query while the lookup ignores it: "/file?v=1" is
                            // logged whole and answered as "/file".
                            requests.push_back({req.target, req.get_header_value("User-Agent")});
                            const auto it = replies.find(req.path);
                            known = it != replies.end();
                            if (known)
                                reply = it->second;
                        }
                        if (known)
                            Answer(reply, res);
                        else
                            res.status = 404;
                    });
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
        {
            port = 0;
            return;
        }
        thread = std::thread(
            [this]
            {
                server->listen_after_bind();
                finished = true;
            });
        // A stop before the server runs would be lost, and the thread never end.
        while (!server->is_running() && !finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TestHttpServer::TestHttpServer(const std::string& certFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>())
{
    auto server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    // An unusable certificate or key leaves server null and the port 0, which Running reports and
    // the destructor allows for.
    if (!server->is_valid())
        return;
    impl_->server = std::move(server);
    impl_->Start(port_);
}

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>())
{
    impl_->server = std::make_unique<httplib::Server>();
    impl_->Start(port_);
}

TestHttpServer::~TestHttpServer()
{
    // Stop comes first, because join waits for listening to end. The thread isn't joinable when
    // binding failed or no server was made.
    if (impl_->server)
        impl_->server->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

std::string TestHttpServer::Authority() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void TestHttpServer::Serve(const std::string& path, const TestReply& reply)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->replies[path] = reply;
}

std::vector<TestRequest> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

TestReply ReplyOf(std::vector<std::string> parts)
{
    TestReply reply;
    reply.parts = std::move(parts);
    return reply;
}

TrustedTestServer::TrustedTestServer()
    : TestHttpServer(TestCertificates::Get().serverCert, TestCertificates::Get().serverKey)
{
    setenv("CORVELLA_CA_FILE", TestCertificates::Get().caFile.c_str(), 1);
}

TrustedTestServer::~TrustedTestServer()
{
    unsetenv("CORVELLA_CA_FILE");
}

UntrustedServers::UntrustedServers()
    : otherName(TestCertificates::Get().otherNameCert, TestCertificates::Get().otherNameKey),
      unknown(TestCertificates::Get().unknownCert, TestCertificates::Get().unknownKey)
{
    for (TestHttpServer* server : {&plain, &otherName, &unknown})
        server->Serve("/file", ReplyOf({"x"}));
}

namespace
{

// A socket bound to a free port on 127.0.0.1, or -1.
int BoundSocket(int& port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which asks the system for any free one; getsockname
    // then tells which it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        if (s >= 0)
            close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

} // namespace

SilentPort::SilentPort()
{
    socket_ = BoundSocket(port_);
    // Nothing ever accepts: the system completes connections into the backlog by itself, so
    // clients connect and then wait.
    if (socket_ >= 0 && listen(socket_, 16) != 0)
        port_ = 0;
}

SilentPort::~SilentPort()
{
    if (socket_ >= 0)
        close(socket_);
}

int RefusingPort()
{
    int port = 0;
    const int s = BoundSocket(port);
    // Closed without ever listening, so connections to the returned port are refused. The port is
    // 0 when no socket could be bound.
    if (s >= 0)
        close(s);
    return port;
}
