#pragma once

#include <QByteArray>

typedef struct _GstElement GstElement;

// The application's user agent on GStreamer's requests.

// Sets `agent` on `element` when it makes requests (it has a "user-agent").
void setAgent(GstElement *element, const QByteArray &agent);
// Every element made in the process from now on gets `agent`, also those no
// pipeline ever holds (HLS's playlist downloads).
void useProcessAgent(const QByteArray &agent);
