// Libraries opened on first use: the user's reason when one is missing, and the
// tables of the internet transport and of raw printing filled from the system's.

#include "Cups.h"
#include "Curl.h"
#include "OnDemand.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

using QvOnDemand::Library;

TEST(OnDemandLibrary, MissingLibraryNamesItsPackageAndLeavesEverySlotEmpty)
{
    Library library("libqvnosuch.so.7", "libqvnosuch7", "leer los archivos de prueba");
    // The slot starts out non-null so that the check below proves bind() stores a null in it when
    // the library is missing, instead of leaving it as it was.
    int (*fn)() = reinterpret_cast<int (*)()>(1);
    library.bind(fn, "qvnosuch_version");
    EXPECT_EQ(fn, nullptr);
    const QString why = library.error();
    EXPECT_TRUE(why.contains(QLatin1String("libqvnosuch.so.7"))) << qPrintable(why);
    EXPECT_TRUE(why.contains(QLatin1String("Instale el paquete libqvnosuch7"))) << qPrintable(why);
    EXPECT_TRUE(why.contains(QLatin1String("leer los archivos de prueba"))) << qPrintable(why);
}

TEST(OnDemandLibrary, MissingSymbolIsReportedAndTheOthersStillResolve)
{
    Library library("libz.so.1", "zlib1g", "comprimir");
    const char *(*version)() = nullptr;
    const char *(*absent)() = nullptr;
    library.bind(version, "zlibVersion");
    EXPECT_TRUE(library.error().isEmpty()) << qPrintable(library.error());
    library.bind(absent, "zlibQvNoSuchCall");
    // Both absent names go into the same slot. The needle below ends in a closing parenthesis, so
    // it matches "zlibQvNoSuchCall)" but not the longer second name.
    library.bind(absent, "zlibQvNoSuchCallEither");
    ASSERT_NE(version, nullptr);
    // zlibVersion() returns text that begins with its major version, so reading a '1' shows the
    // slot really calls into zlib.
    EXPECT_EQ(*version(), '1');
    EXPECT_EQ(absent, nullptr);
    // The first one missing is the one named.
    EXPECT_TRUE(library.error().contains(QLatin1String("zlibQvNoSuchCall)"))) << qPrintable(library.error());
    EXPECT_TRUE(library.error().contains(QLatin1String("Actualice el paquete zlib1g")));
}

TEST(OnDemandLibrary, CurlIsLoadedOnceForEveryThreadAndWorks)
{
    // The vector has its final size before any thread starts, so each thread writes its own
    // element and none of them moves. The joins come before the first read.
    std::vector<const QvOnDemand::Curl *> seen(8);
    std::vector<std::thread> threads;
    for (auto &slot : seen)
        threads.emplace_back([&slot] { slot = QvOnDemand::curlLibrary(); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(std::set<const QvOnDemand::Curl *>(seen.begin(), seen.end()).size(), 1u);
    QString why;
    const QvOnDemand::Curl *lib = QvOnDemand::curlLibrary(&why);
    ASSERT_NE(lib, nullptr) << qPrintable(why);
    EXPECT_EQ(lib, seen.front());
    CURL *handle = lib->easy_init();
    ASSERT_NE(handle, nullptr);
    // Variadic options through the table reach libcurl as typed: a refused connection on loopback.
    const char *address = "http://127.0.0.1:1/";
    EXPECT_EQ(lib->easy_setopt(handle, CURLOPT_URL, address), CURLE_OK);
    // The L suffix matters: easy_setopt is variadic and libcurl reads this option as a long, so a
    // plain int would not be converted.
    EXPECT_EQ(lib->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 5000L), CURLE_OK);
    EXPECT_EQ(lib->easy_perform(handle), CURLE_COULDNT_CONNECT);
    char *used = nullptr;
    EXPECT_EQ(lib->easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &used), CURLE_OK);
    // The text belongs to the handle, so it is compared before easy_cleanup frees it.
    EXPECT_STREQ(used, address);
    lib->easy_cleanup(handle);
}

TEST(OnDemandLibrary, CupsIsLoaded)
{
    QString why;
    const QvOnDemand::Cups *lib = QvOnDemand::cupsLibrary(&why);
    ASSERT_NE(lib, nullptr) << qPrintable(why);
    EXPECT_EQ(lib, QvOnDemand::cupsLibrary());
    // An unknown queue gives null, so this line shows that the slot can be called, not that a
    // printer exists.
    EXPECT_EQ(lib->cupsGetNamedDest(CUPS_HTTP_DEFAULT, "qv-no-such-queue", nullptr), nullptr);
    EXPECT_NE(lib->cupsLastErrorString(), nullptr);
}

} // namespace
