#pragma once

class AppState;
class Lang;
class Library;
class XtreamSession;

// What a detail page's model works with: the signed-in session (through the
// app state), the requests' network, the library and the texts (null: keys).
struct DetailServices
{
    AppState *app = nullptr;
    XtreamSession *xtream = nullptr;
    Library *library = nullptr;
    Lang *lang = nullptr;
};
