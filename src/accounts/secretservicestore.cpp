#include "secretservicestore.h"

#include "sessionbus.h"
#include "systemlibrary.h"

#include <QStringDecoder>

// glib's headers use `signals` as an identifier.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// Every function of libsecret and of the glib libraries below it that the
// store calls. They are taken from the library once it is opened: the
// program does not link it, so neither it nor gio, gobject and what they load
// are mapped and relocated at every start for a store that is seldom used.
#define LUMORA_SECRET_FUNCTIONS(X)                                                                                   \
    X(secret_attributes_build)                                                                                       \
    X(secret_service_search)                                                                                         \
    X(secret_service_search_finish)                                                                                  \
    X(secret_service_clear)                                                                                          \
    X(secret_service_clear_finish)                                                                                   \
    X(secret_item_get_secret)                                                                                        \
    X(secret_value_get)                                                                                              \
    X(secret_value_unref)                                                                                            \
    X(g_main_context_new)                                                                                            \
    X(g_main_context_push_thread_default)                                                                            \
    X(g_main_context_pop_thread_default)                                                                             \
    X(g_main_context_iteration)                                                                                      \
    X(g_main_context_unref)                                                                                          \
    X(g_timeout_source_new)                                                                                          \
    X(g_source_set_callback)                                                                                         \
    X(g_source_attach)                                                                                               \
    X(g_source_destroy)                                                                                              \
    X(g_source_unref)                                                                                                \
    X(g_cancellable_new)                                                                                             \
    X(g_cancellable_cancel)                                                                                          \
    X(g_object_ref)                                                                                                  \
    X(g_object_unref)                                                                                                \
    X(g_hash_table_unref)                                                                                            \
    X(g_list_free_full)                                                                                              \
    X(g_error_free)

// Members are called as (lib->name)(...): some of these names are also
// function-like macros in glib's headers.
struct SecretLib
{
#define LUMORA_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    LUMORA_SECRET_FUNCTIONS(LUMORA_SECRET_MEMBER)
#undef LUMORA_SECRET_MEMBER
};

// A library once opened stays loaded (glib's type system cannot be unloaded).
bool resolve(void *handle, SecretLib &lib)
{
    bool complete = true;
#define LUMORA_SECRET_RESOLVE(name)                                                                                  \
    lib.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                            \
    complete = complete && lib.name;
    LUMORA_SECRET_FUNCTIONS(LUMORA_SECRET_RESOLVE)
#undef LUMORA_SECRET_RESOLVE
    return complete;
}

// The library by its name, opened at its first use by any store of the process.
const SecretLib *library(const QByteArray &soname)
{
    return openSystemLibrary(soname, &resolve);
}

const SecretSchema *genericSchema()
{
    // DONT_MATCH_NAME: items stored under any schema match on the attributes alone.
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// One asynchronous libsecret call on a private main context, cancelled after a
// time-out. The state lives on the heap: if the call never completes even after
// its cancellation, the state is left behind rather than freed under it.
struct PendingCall
{
    const SecretLib *lib = nullptr;
    GCancellable *cancel = nullptr;
    GAsyncResult *result = nullptr;
    bool gaveUp = false;
};

void onReady(GObject *, GAsyncResult *res, gpointer data)
{
    auto *call = static_cast<PendingCall *>(data);
    call->result = static_cast<GAsyncResult *>((call->lib->g_object_ref)(res));
}

gboolean onTimeout(gpointer data)
{
    auto *call = static_cast<PendingCall *>(data);
    (call->lib->g_cancellable_cancel)(call->cancel);
    return G_SOURCE_REMOVE;
}

gboolean onGiveUp(gpointer data)
{
    static_cast<PendingCall *>(data)->gaveUp = true;
    return G_SOURCE_REMOVE;
}

GSource *attachTimer(const SecretLib *lib, GMainContext *ctx, int ms, GSourceFunc fn, gpointer data)
{
    GSource *timer = (lib->g_timeout_source_new)(guint(ms));
    (lib->g_source_set_callback)(timer, fn, data, nullptr);
    (lib->g_source_attach)(timer, ctx);
    return timer;
}

void dropTimer(const SecretLib *lib, GSource *timer)
{
    (lib->g_source_destroy)(timer);
    (lib->g_source_unref)(timer);
}

template <typename Start, typename Finish>
auto runBounded(const SecretLib *lib, int timeoutMs, Start start, Finish finish) -> decltype(finish(nullptr))
{
    using Result = decltype(finish(nullptr));
    const int ms = qMax(1, timeoutMs);
    GMainContext *ctx = (lib->g_main_context_new)();
    (lib->g_main_context_push_thread_default)(ctx);
    auto *call = new PendingCall;
    call->lib = lib;
    call->cancel = (lib->g_cancellable_new)();

    start(call->cancel, &onReady, call);

    // The cancellation normally ends the call at once; should it not, stop
    // waiting after as long again.
    GSource *cancelTimer = attachTimer(lib, ctx, ms, &onTimeout, call);
    GSource *giveUpTimer = attachTimer(lib, ctx, 2 * ms, &onGiveUp, call);
    while (!call->result && !call->gaveUp)
        (lib->g_main_context_iteration)(ctx, TRUE);
    dropTimer(lib, cancelTimer);
    dropTimer(lib, giveUpTimer);

    Result out{};
    const bool completed = call->result != nullptr;
    if (completed) {
        out = finish(call->result);
        (lib->g_object_unref)(call->result);
        (lib->g_object_unref)(call->cancel);
        delete call;
    }
    (lib->g_main_context_pop_thread_default)(ctx);
    (lib->g_main_context_unref)(ctx);
    return out;
}

GHashTable *attributes(const SecretLib *lib, const QByteArray &service, const QByteArray &account)
{
    return (lib->secret_attributes_build)(genericSchema(), "service", service.constData(), "account",
                                          account.constData(), nullptr);
}

} // namespace

SecretServiceStore::SecretServiceStore(QString service, int timeoutMs, QByteArray library)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
    , m_library(std::move(library))
{
}

std::optional<QString> SecretServiceStore::get(const QString &account)
{
    QMutexLocker l(&m_lock);
    if (!sessionBusAvailable())
        return std::nullopt;
    const SecretLib *lib = library(m_library);
    if (!lib)
        return std::nullopt;
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    GHashTable *attrs = attributes(lib, service, name);

    const auto bytes = runBounded(
        lib, m_timeoutMs,
        [&](GCancellable *c, GAsyncReadyCallback cb, gpointer data) {
            (lib->secret_service_search)(nullptr, genericSchema(), attrs, SECRET_SEARCH_LOAD_SECRETS, c, cb, data);
        },
        [lib](GAsyncResult *res) -> std::optional<QByteArray> {
            GError *err = nullptr;
            GList *items = (lib->secret_service_search_finish)(nullptr, res, &err);
            if (err) {
                (lib->g_error_free)(err);
                return std::nullopt;
            }
            std::optional<QByteArray> found;
            for (GList *it = items; it && !found; it = it->next) {
                SecretValue *value = (lib->secret_item_get_secret)(static_cast<SecretItem *>(it->data));
                if (!value)
                    continue;
                gsize len = 0;
                const gchar *data = (lib->secret_value_get)(value, &len);
                found = QByteArray(data, qsizetype(len));
                (lib->secret_value_unref)(value);
            }
            (lib->g_list_free_full)(items, lib->g_object_unref);
            return found;
        });
    (lib->g_hash_table_unref)(attrs);

    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void SecretServiceStore::remove(const QString &account)
{
    QMutexLocker l(&m_lock);
    if (!sessionBusAvailable())
        return;
    const SecretLib *lib = library(m_library);
    if (!lib)
        return;
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    GHashTable *attrs = attributes(lib, service, name);
    runBounded(
        lib, m_timeoutMs,
        [&](GCancellable *c, GAsyncReadyCallback cb, gpointer data) {
            (lib->secret_service_clear)(nullptr, genericSchema(), attrs, c, cb, data);
        },
        [lib](GAsyncResult *res) -> bool {
            GError *err = nullptr;
            const bool ok = (lib->secret_service_clear_finish)(nullptr, res, &err);
            if (err)
                (lib->g_error_free)(err);
            return ok;
        });
    (lib->g_hash_table_unref)(attrs);
}
