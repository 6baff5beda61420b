#include "gstagent.h"

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#include <gst/gsttracer.h>
#pragma pop_macro("signals")

#include <QMutex>
#include <QMutexLocker>

namespace {

// The application's user agent for every GStreamer element that makes
// requests. HLS refreshes its playlist through a downloader whose source is
// never added to a pipeline, so neither source-setup nor deep-element-added
// sees it: a tracer hook on element creation does.
QMutex agentLock;
QByteArray processAgent;

struct AgentTracer
{
    GstTracer parent;
};
struct AgentTracerClass
{
    GstTracerClass parent;
};
GType agentTracerType();

void onElementNew(GstTracer *, GstClockTime, GstElement *element)
{
    QByteArray agent;
    {
        QMutexLocker lock(&agentLock);
        agent = processAgent;
    }
    setAgent(element, agent);
}

void agentTracerInit(AgentTracer *self, gpointer)
{
    gst_tracing_register_hook(GST_TRACER(self), "element-new", G_CALLBACK(onElementNew));
}

GType agentTracerType()
{
    static GType type = g_type_register_static_simple(
        GST_TYPE_TRACER, "LumoraAgentTracer", sizeof(AgentTracerClass), nullptr, sizeof(AgentTracer),
        reinterpret_cast<GInstanceInitFunc>(agentTracerInit), GTypeFlags(0));
    return type;
}

bool hasStringProperty(GObject *object, const char *name)
{
    GParamSpec *spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
    return spec && G_PARAM_SPEC_VALUE_TYPE(spec) == G_TYPE_STRING && (spec->flags & G_PARAM_WRITABLE);
}

} // namespace

void setAgent(GstElement *element, const QByteArray &agent)
{
    if (!agent.isEmpty() && hasStringProperty(G_OBJECT(element), "user-agent"))
        g_object_set(element, "user-agent", agent.constData(), nullptr);
}

void useProcessAgent(const QByteArray &agent)
{
    static GObject *tracer = [] {
        GObject *t = G_OBJECT(g_object_new(agentTracerType(), nullptr));
        return t; // lives as long as the process
    }();
    Q_UNUSED(tracer);
    QMutexLocker lock(&agentLock);
    processAgent = agent;
}

