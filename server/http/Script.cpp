/*
 * Builds small HTML pages from plain text. htmlPage() puts title and text through escapeHtml(), so
 * callers must pass them unescaped.
 */
#include "server/http/Script.h"

namespace http {

std::string escapeHtml(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        // Each character is replaced once and the result is not scanned again, so text that is
        // already escaped is escaped twice: "&lt;" becomes "&amp;lt;".
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

Page htmlPage(int status, const std::string& title, const std::string& text)
{
    Page page;
    page.status = status;
    page.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"
        + escapeHtml(title) + "</title></head>\n<body><h1>" + escapeHtml(title) + "</h1>\n<p>" + escapeHtml(text)
        + "</p></body></html>\n";
    return page;
}

}
