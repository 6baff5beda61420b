#include "secretservicestore.h"

#include <QFileInfo>
#include <QStringDecoder>

// glib's headers use `signals` as an identifier.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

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

// A session bus is named or sits at its usual place; otherwise GDBus would try
// to autolaunch one (starting a daemon, or waiting on X11).
bool sessionBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// One asynchronous libsecret call on a private main context, cancelled after a
// time-out. The state lives on the heap: if the call never completes even after
// its cancellation, the state is left behind rather than freed under it.
struct PendingCall
{
    GAsyncResult *result = nullptr;
    bool gaveUp = false;
};

void onReady(GObject *, GAsyncResult *res, gpointer data)
{
    static_cast<PendingCall *>(data)->result = G_ASYNC_RESULT(g_object_ref(res));
}

gboolean onTimeout(gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

gboolean onGiveUp(gpointer data)
{
    static_cast<PendingCall *>(data)->gaveUp = true;
    return G_SOURCE_REMOVE;
}

GSource *attachTimer(GMainContext *ctx, int ms, GSourceFunc fn, gpointer data)
{
    GSource *timer = g_timeout_source_new(guint(ms));
    g_source_set_callback(timer, fn, data, nullptr);
    g_source_attach(timer, ctx);
    return timer;
}

void dropTimer(GSource *timer)
{
    g_source_destroy(timer);
    g_source_unref(timer);
}

template <typename Start, typename Finish>
auto runBounded(int timeoutMs, Start start, Finish finish) -> decltype(finish(nullptr))
{
    using Result = decltype(finish(nullptr));
    const int ms = qMax(1, timeoutMs);
    GMainContext *ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    GCancellable *cancel = g_cancellable_new();
    auto *call = new PendingCall;

    start(cancel, &onReady, call);

    // The cancellation normally ends the call at once; should it not, stop
    // waiting after as long again.
    GSource *cancelTimer = attachTimer(ctx, ms, &onTimeout, cancel);
    GSource *giveUpTimer = attachTimer(ctx, 2 * ms, &onGiveUp, call);
    while (!call->result && !call->gaveUp)
        g_main_context_iteration(ctx, TRUE);
    dropTimer(cancelTimer);
    dropTimer(giveUpTimer);

    Result out{};
    const bool completed = call->result != nullptr;
    if (completed) {
        out = finish(call->result);
        g_object_unref(call->result);
        delete call;
        g_object_unref(cancel);
    }
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
    return out;
}

GHashTable *attributes(const QByteArray &service, const QByteArray &account)
{
    return secret_attributes_build(genericSchema(), "service", service.constData(), "account",
                                   account.constData(), nullptr);
}

} // namespace

SecretServiceStore::SecretServiceStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

std::optional<QString> SecretServiceStore::get(const QString &account)
{
    QMutexLocker l(&m_lock);
    if (!sessionBusAvailable())
        return std::nullopt;
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    GHashTable *attrs = attributes(service, name);

    const auto bytes = runBounded(
        m_timeoutMs,
        [&](GCancellable *c, GAsyncReadyCallback cb, gpointer data) {
            secret_service_search(nullptr, genericSchema(), attrs, SECRET_SEARCH_LOAD_SECRETS, c, cb, data);
        },
        [](GAsyncResult *res) -> std::optional<QByteArray> {
            GError *err = nullptr;
            GList *items = secret_service_search_finish(nullptr, res, &err);
            if (err) {
                g_error_free(err);
                return std::nullopt;
            }
            std::optional<QByteArray> found;
            for (GList *it = items; it && !found; it = it->next) {
                SecretValue *value = secret_item_get_secret(SECRET_ITEM(it->data));
                if (!value)
                    continue;
                gsize len = 0;
                const gchar *data = secret_value_get(value, &len);
                found = QByteArray(data, qsizetype(len));
                secret_value_unref(value);
            }
            g_list_free_full(items, g_object_unref);
            return found;
        });
    g_hash_table_unref(attrs);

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
    const QByteArray service = m_service.toUtf8();
    const QByteArray name = account.toUtf8();
    GHashTable *attrs = attributes(service, name);
    runBounded(
        m_timeoutMs,
        [&](GCancellable *c, GAsyncReadyCallback cb, gpointer data) {
            secret_service_clear(nullptr, genericSchema(), attrs, c, cb, data);
        },
        [](GAsyncResult *res) -> bool {
            GError *err = nullptr;
            const bool ok = secret_service_clear_finish(nullptr, res, &err);
            if (err)
                g_error_free(err);
            return ok;
        });
    g_hash_table_unref(attrs);
}
