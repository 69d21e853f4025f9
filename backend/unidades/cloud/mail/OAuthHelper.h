#pragma once
// TGoogleOAuthHelper: the mail provider's OAuth 2.0 authorisation-code flow.
//
// The consent page opens in the user's browser; its redirect comes back to a small
// listener bound to 127.0.0.1 only, which takes a GET of the root path alone and
// only with the `state` this object made for the request (a PKCE S256 verifier
// goes with it to the token exchange). Anything else is answered "No se recibió el
// código de autorización." and the wait goes on, for two minutes at most, while the
// calling thread keeps handling its events. Token replies are read as JSON.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib { class Server; }

class TGoogleOAuthHelper {
public:
    TGoogleOAuthHelper(const QString &clientId, const QString &clientSecret, int port = 8888);
    ~TGoogleOAuthHelper();
    TGoogleOAuthHelper(const TGoogleOAuthHelper &) = delete;
    TGoogleOAuthHelper &operator=(const TGoogleOAuthHelper &) = delete;

    // Opens the consent page and waits for the code; true when one arrived.
    bool RequestAuthorization();
    // Trades the code for tokens; true when an access token came back.
    bool ExchangeAuthCodeForTokens();
    // A new access token into FAccessToken; true when the reply carried one.
    bool RefreshAccessToken(const QString &refreshToken);

    QString consentUrl() const;
    QString redirectUri() const;
    QString accessToken() const { return FAccessToken; }
    QString refreshToken() const { return FRefreshToken; }
    QString authCode() const;

    // Shows an address in the user's browser (the window installs the desktop's opener).
    std::function<bool(const QString &url)> openBrowser;
    int waitMs = 120000;

private:
    bool postToken(const QByteArray &form);

    QString FClientID;
    QString FClientSecret;
    QString FRedirectURI;
    QString FAuthCode;
    QString FAccessToken;
    QString FRefreshToken;
    QString m_state;
    QString m_verifier;
    int m_port;
    std::unique_ptr<httplib::Server> FHTTPServer;
    std::thread m_listener;
    mutable std::mutex m_lock;
    std::atomic<bool> m_gotCode{false};
};
