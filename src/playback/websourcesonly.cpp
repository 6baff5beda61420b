/*
 * Registers a GStreamer source element that claims the non-web schemes and fails when started. The
 * entry point first gathers the schemes from the registry, then registers the element with a rank
 * that wins over the installed ones. When a pipeline asks for a source for such an address, the
 * element accepts the address through its URI handler interface, and its start method then posts
 * an error. The order matters: registration reads the scheme list, so the list has to be complete
 * by then.
 */
#include "websourcesonly.h"

#pragma push_macro("signals")
#undef signals
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#pragma pop_macro("signals")

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Above any rank an installed element has: GStreamer makes the source of an
// address from the highest-ranked element that takes its scheme.
constexpr guint kRank = GST_RANK_PRIMARY * 100;

// The schemes taken over, null-terminated (filled once, before the element
// is registered, and never changed afterwards).
std::vector<std::string> refusedSchemes;
// Points into the strings of refusedSchemes, so those must neither change nor move while this list
// is in use.
std::vector<const gchar *> refusedSchemeList;

bool isWebScheme(const std::string &scheme)
{
    return scheme == "http" || scheme == "https";
}

// Every scheme an installed source element reads, but http and https; file:
// and fd: whatever is installed.
void collectSchemes()
{
    // A set, because several elements may read the same scheme and each should be listed once.
    std::set<std::string> schemes{"file", "fd"};
    GList *features = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList *l = features; l; l = l->next) {
        auto *factory = GST_ELEMENT_FACTORY(l->data);
        if (gst_element_factory_get_uri_type(factory) != GST_URI_SRC)
            continue;
        if (const gchar *const *protocols = gst_element_factory_get_uri_protocols(factory))
            for (const gchar *const *p = protocols; *p; ++p) {
                // Lowered before the comparison, which is case-sensitive: "HTTP" becomes "http"
                // and is left out, "RTSP" is claimed as "rtsp".
                gchar *lower = g_ascii_strdown(*p, -1);
                std::string scheme(lower);
                g_free(lower);
                if (!scheme.empty() && !isWebScheme(scheme))
                    schemes.insert(scheme);
            }
    }
    gst_plugin_feature_list_free(features);
    refusedSchemes.assign(schemes.begin(), schemes.end());
    // Pointers are taken only once the vector is filled: growing it would move the strings and
    // leave earlier pointers dangling.
    for (const std::string &s : refusedSchemes)
        refusedSchemeList.push_back(s.c_str());
    refusedSchemeList.push_back(nullptr);
}

struct RefusedSource
{
    // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent.
    GstBaseSrc parent;
    gchar *uri;
};

struct RefusedSourceClass
{
    GstBaseSrcClass parent;
};

GType refusedSourceType();

GstStaticPadTemplate srcTemplate = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

gboolean refusedStart(GstBaseSrc *src)
{
    // The address is never named: it may carry an account's credentials.
    GST_ELEMENT_ERROR(src, RESOURCE, OPEN_READ, ("Only web addresses are read"), (nullptr));
    // FALSE alone would stop the element without a reason; the error posted above is what tells
    // the application.
    return FALSE;
}

GstFlowReturn refusedCreate(GstBaseSrc *, guint64, guint, GstBuffer **)
{
    // A failed start already keeps data from flowing; if a buffer is asked for all the same, the
    // answer is an error and no buffer is set.
    return GST_FLOW_ERROR;
}

void refusedFinalize(GObject *object)
{
    g_free(reinterpret_cast<RefusedSource *>(object)->uri);
    // Chains up so that the base class frees its own part. The parent is looked up from the
    // instance's own class, so no type may derive from this one, or the lookup would lead back
    // here.
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void refusedClassInit(gpointer klass, gpointer)
{
    G_OBJECT_CLASS(klass)->finalize = refusedFinalize;
    auto *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &srcTemplate);
    gst_element_class_set_static_metadata(element, "Refused source", "Source",
                                          "Takes every address that is not http or https and reads nothing",
                                          "Lumora");
    auto *base = GST_BASE_SRC_CLASS(klass);
    base->start = refusedStart;
    base->create = refusedCreate;
}

void refusedInit(GTypeInstance *instance, gpointer)
{
    reinterpret_cast<RefusedSource *>(instance)->uri = nullptr;
}

GstURIType uriType(GType) { return GST_URI_SRC; }

const gchar *const *uriProtocols(GType) { return refusedSchemeList.data(); }

gchar *uriGet(GstURIHandler *handler)
{
    // A copy, since the caller frees what it gets; null as long as no address was set.
    return g_strdup(reinterpret_cast<RefusedSource *>(handler)->uri);
}

// Taken, so that no other element gets the address; refused when started.
gboolean uriSet(GstURIHandler *handler, const gchar *uri, GError **)
{
    auto *self = reinterpret_cast<RefusedSource *>(handler);
    // The element may be given another address later, so the old copy goes first; g_free accepts
    // null.
    g_free(self->uri);
    self->uri = g_strdup(uri);
    return TRUE;
}

void uriHandlerInit(gpointer iface, gpointer)
{
    auto *handler = static_cast<GstURIHandlerInterface *>(iface);
    handler->get_type = uriType;
    handler->get_protocols = uriProtocols;
    handler->get_uri = uriGet;
    handler->set_uri = uriSet;
}

GType refusedSourceType()
{
    // Run once, as a type name can be registered only once per process; the interface is added
    // before anyone can get the type and make an instance.
    static const GType type = [] {
        const GType t = g_type_register_static_simple(GST_TYPE_BASE_SRC, "LumoraRefusedSource",
                                                      sizeof(RefusedSourceClass), refusedClassInit,
                                                      sizeof(RefusedSource), refusedInit, GTypeFlags(0));
        const GInterfaceInfo uriHandler{uriHandlerInit, nullptr, nullptr};
        g_type_add_interface_static(t, GST_TYPE_URI_HANDLER, &uriHandler);
        return t;
    }();
    return type;
}

} // namespace

void readWebSourcesOnly()
{
    static std::once_flag once;
    // Callers arriving at the same time wait here until the first has finished, so each returns
    // with the element registered.
    std::call_once(once, [] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        collectSchemes();
        gst_element_register(nullptr, kRefusedSourceName, kRank, refusedSourceType());
    });
}
