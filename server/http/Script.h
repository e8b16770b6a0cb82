#pragma once
// The shapes of the server's routes. A script answers POST /tarrowind/<name> with JSON; a page
// answers GET (query fields) and POST (form fields) /tarrowind/<name> with any content type.

#include "server/http/Form.h"
#include "server/http/Reply.h"
#include "server/http/RequestContext.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace http {

// Gets the decoded body after the request key was checked; throws Refusal or returns a reply.
using ScriptHandler = std::function<Reply(const Form& form, RequestContext& context)>;
using ScriptTable = std::map<std::string, ScriptHandler>;

struct Page {
    int status { 200 };
    std::string contentType { "text/html; charset=utf-8" };
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct PageRequest {
    std::string method;   // "GET" or "POST"
    Form fields;
};

using PageHandler = std::function<Page(const PageRequest& request, RequestContext& context)>;
using PageTable = std::map<std::string, PageHandler>;

// Escapes a text for HTML content or attribute values.
std::string escapeHtml(const std::string& text);

// A small page with a heading and one paragraph, both escaped.
Page htmlPage(int status, const std::string& title, const std::string& text);

}
