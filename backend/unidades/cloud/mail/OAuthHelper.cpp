/*
 * Runs the browser part of an OAuth authorisation-code login and turns the result into tokens.
 * RequestAuthorization makes a fresh state and verifier, starts the loopback listener on its own
 * thread, opens consentUrl() and polls until the handler stores a code or the time is up.
 * ExchangeAuthCodeForTokens then sends that code with the same verifier, so it has to follow a
 * successful request on the same object; RefreshAccessToken needs no such step. Both go through
 * postToken, which fills the token fields. The handler and the calling thread share the code and
 * the state under m_lock.
 */
#include "cloud/mail/OAuthHelper.h"

#include "cloud/mail/Https.h"
#include "cloud/mail/MailSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <httplib.h>
#include <nlohmann/json.hpp>

using qv::cloud::mail::MailSettings;

namespace {

// Three bytes become four characters: 24 bytes give a 32-character state, and 48 give a
// 64-character verifier, inside the 43 to 128 that PKCE accepts.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator *g = QRandomGenerator::system();
    for (char &c : raw)
        c = char(g->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Escapes a value for a query or form body, so that a "&", "=" or "+" inside it cannot split or
// alter the fields.
QByteArray pct(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

} // namespace

TGoogleOAuthHelper::TGoogleOAuthHelper(const QString &clientId, const QString &clientSecret, int port)
    : FClientID(clientId), FClientSecret(clientSecret), m_port(port)
{
    FRedirectURI = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    FHTTPServer = std::make_unique<httplib::Server>();
    // The handler runs on the server's side and uses this object, hence the lock here and the stop
    // and join in the destructor.
    FHTTPServer->Get("/", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string code = req.has_param("code") ? req.get_param_value("code") : std::string();
        const std::string state = req.has_param("state") ? req.get_param_value("state") : std::string();
        std::lock_guard<std::mutex> lock(m_lock);
        // Only the first code counts. The test for an empty m_state refuses a redirect that comes
        // before RequestAuthorization has made a state, when a missing state would otherwise
        // compare equal.
        if (!code.empty() && !m_gotCode && !m_state.isEmpty() && state == m_state.toStdString()) {
            FAuthCode = QString::fromStdString(code);
            // Set after the code is stored, because the waiting loop reads this flag without the
            // lock.
            m_gotCode = true;
            res.set_content("Autenticación completada. Ya puedes cerrar esta ventana.", "text/plain; charset=utf-8");
            return;
        }
        res.set_content("No se recibió el código de autorización.", "text/plain; charset=utf-8");
    });
}

TGoogleOAuthHelper::~TGoogleOAuthHelper()
{
    // Stop comes before join, or the join would wait on a server still listening; destroying a
    // thread that is still joinable would end the program.
    if (FHTTPServer)
        FHTTPServer->stop();
    if (m_listener.joinable())
        m_listener.join();
}

QString TGoogleOAuthHelper::redirectUri() const
{
    return FRedirectURI;
}

QString TGoogleOAuthHelper::authCode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return FAuthCode;
}

QString TGoogleOAuthHelper::consentUrl() const
{
    const MailSettings s = MailSettings::load();
    // Only the hash of the verifier travels through the browser; the verifier itself is sent
    // later, in the token exchange.
    const QByteArray challenge =
        QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return s.authHost + QStringLiteral("/o/oauth2/v2/auth?scope=") + QString::fromLatin1(pct(s.scope))
        + QStringLiteral("&response_type=code&redirect_uri=") + QString::fromLatin1(pct(FRedirectURI))
        + QStringLiteral("&client_id=") + QString::fromLatin1(pct(FClientID))
        + QStringLiteral("&access_type=offline&prompt=consent&state=") + QString::fromLatin1(pct(m_state))
        + QStringLiteral("&code_challenge=") + QString::fromLatin1(challenge)
        + QStringLiteral("&code_challenge_method=S256");
}

bool TGoogleOAuthHelper::RequestAuthorization()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state = randomToken(24);
        m_verifier = randomToken(48);
        FAuthCode.clear();
        m_gotCode = false;
    }
    // Binding here, before the thread and the browser start, reports a port in use at once and
    // means the redirect finds the port already open.
    if (m_listener.joinable() || !FHTTPServer->bind_to_port("127.0.0.1", m_port))
        return false;
    m_listener = std::thread([this] { FHTTPServer->listen_after_bind(); });
    if (openBrowser)
        openBrowser(consentUrl());
    QElapsedTimer waited;
    waited.start();
    while (!m_gotCode && waited.elapsed() < waitMs) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    FHTTPServer->stop();
    m_listener.join();
    return m_gotCode;
}

bool TGoogleOAuthHelper::postToken(const QByteArray &form)
{
    QByteArray reply;
    if (!qv::cloud::mail::httpsPost(MailSettings::load().tokenHost + QStringLiteral("/token"), form,
                                    "application/x-www-form-urlencoded", {}, reply))
        return false;
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested next.
    const auto json = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    bool found = false;
    if (json.contains("access_token") && json["access_token"].is_string()) {
        FAccessToken = QString::fromStdString(json["access_token"].get<std::string>());
        found = true;
    }
    // Optional: a reply without a refresh token leaves the earlier one in place and does not
    // affect the result.
    if (json.contains("refresh_token") && json["refresh_token"].is_string())
        FRefreshToken = QString::fromStdString(json["refresh_token"].get<std::string>());
    return found;
}

bool TGoogleOAuthHelper::ExchangeAuthCodeForTokens()
{
    // The redirect address must be the one sent in consentUrl(), so both read FRedirectURI.
    const QByteArray form = "code=" + pct(authCode()) + "&client_id=" + pct(FClientID) + "&client_secret="
        + pct(FClientSecret) + "&redirect_uri=" + pct(FRedirectURI) + "&grant_type=authorization_code&code_verifier="
        + pct(m_verifier);
    return postToken(form) && !FAccessToken.isEmpty();
}

bool TGoogleOAuthHelper::RefreshAccessToken(const QString &refreshToken)
{
    const QByteArray form = "client_id=" + pct(FClientID) + "&client_secret=" + pct(FClientSecret)
        + "&refresh_token=" + pct(refreshToken) + "&grant_type=refresh_token";
    return postToken(form);
}
