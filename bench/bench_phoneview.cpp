// The phone server: a recipe page served (token checked, recipe read,
// page built) against reading the same recipe from the store; and a
// hundred phones opening the start page one after another, each over a
// connection of its own, where the last ten may not take longer than the
// first ten (no state that grows with the phones served).
#include "DataAccess.h"
#include "GeneratedRecipes.h"
#include "HttpRequestReader.h"
#include "PhonePages.h"
#include "PhoneServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int RecipeCount = 10000;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TMainDataModule> g_store;
std::unique_ptr<PhonePages> g_pages;
std::vector<RowLocator> g_locators;

void makeLibrary()
{
    g_dir = std::make_unique<QTemporaryDir>();
    const QString appDir = g_dir->path() + QLatin1Char('/');
    TMainDataModule::CreateLibrary(appDir + "data/cookbook.mdb");
    g_store = std::make_unique<TMainDataModule>(appDir);
    g_store->OpenMDBExecute();
    GeneratedRecipes recipes;
    g_store->beginChanges();
    for (int i = 0; i < RecipeCount; ++i) {
        if (const auto locator = g_store->appendRecipe(GeneratedRecipes::row(recipes.next(i))))
            g_locators.push_back(*locator);
    }
    g_store->commitChanges();
    g_pages = std::make_unique<PhonePages>(*g_store, appDir);
}

// The floor: the row read, as any page of it has to.
void BM_StoreReadRecipe(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        const RowLocator locator = g_locators[(i++ * 7919) % g_locators.size()];
        benchmark::DoNotOptimize(g_store->recipe(locator));
    }
}

void BM_PhoneRecipePage(benchmark::State &state)
{
    PhoneServer server(*g_pages);
    server.start(0, {QHostAddress(QHostAddress::LocalHost)});
    HttpRequest request;
    request.method = "GET";
    size_t i = 0;
    for (auto _ : state) {
        const RowLocator locator = g_locators[(i++ * 7919) % g_locators.size()];
        request.target = '/' + server.token() + "/recipe/" + QByteArray::number(locator) + "?x=2";
        const HttpAnswer answer = server.answer(request);
        benchmark::DoNotOptimize(answer.toBytes(true));
    }
}

// One phone: connects from its own address, reads the start page, closes.
void openStartPage(quint16 port, const QHostAddress &from, const QByteArray &token)
{
    QTcpSocket socket;
    socket.bind(from);
    QEventLoop loop;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET /" + token + "/ HTTP/1.1\r\nHost: phone\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    loop.exec();
    if (!received.startsWith("HTTP/1.1 200"))
        qFatal("a phone got no start page");
}

// A fresh server serves 100 phones; the time of the ten phones from
// `first` on is reported.
void hundredPhones(benchmark::State &state, int first)
{
    for (auto _ : state) {
        PhoneServer server(*g_pages);
        server.start(0, {QHostAddress(QHostAddress::LocalHost)});
        double seconds = 0;
        for (int phone = 0; phone < 100; ++phone) {
            const QHostAddress from(QStringLiteral("127.0.%1.%2").arg(1 + phone / 200).arg(1 + phone % 200));
            QElapsedTimer timer;
            timer.start();
            openStartPage(server.port(), from, server.token());
            if (phone >= first && phone < first + 10)
                seconds += timer.nsecsElapsed() / 1e9;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_HundredPhones_First10(benchmark::State &state)
{
    hundredPhones(state, 0);
}

void BM_HundredPhones_Last10(benchmark::State &state)
{
    hundredPhones(state, 90);
}

} // namespace

BENCHMARK(BM_StoreReadRecipe);
BENCHMARK(BM_PhoneRecipePage);
BENCHMARK(BM_HundredPhones_First10)->UseManualTime()->Iterations(20);
BENCHMARK(BM_HundredPhones_Last10)->UseManualTime()->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    makeLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pages.reset();
    g_store.reset();
    return 0;
}
