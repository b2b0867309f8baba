#include "engine/nodes/ParticleDefinition.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace eng {

namespace {

std::string textOf(xmlNode* n) {
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

bool named(xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE &&
           xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

xmlNode* nextElement(xmlNode* n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

ColorF parseColor(const std::string& s) {
    ColorF c;
    std::istringstream in(s);
    in >> c.r >> c.g >> c.b >> c.a;
    return c;
}

}  // namespace

float ParticleDefinition::rate() const {
    if (emissionRate >= 0) return emissionRate;
    return lifetime > 0 ? static_cast<float>(maxParticles) / lifetime : 0.f;
}

std::optional<ParticleDefinition> ParticleDefinition::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

std::optional<ParticleDefinition> ParticleDefinition::parse(const std::string& xml) {
    // No network access and no entity expansion: a definition file is data, nothing more.
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "particles.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    std::map<std::string, std::string> values;
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* dict = nullptr;
    if (named(root, "plist"))
        dict = nextElement(root->children);
    else if (named(root, "dict"))
        dict = root;
    if (!named(dict, "dict")) {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    for (xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
        if (!named(k, "key")) continue;
        xmlNode* v = nextElement(k->next);
        if (!v) break;
        std::string value = named(v, "true") ? "1" : named(v, "false") ? "0" : textOf(v);
        values[textOf(k)] = value;
        k = v;
    }
    xmlFreeDoc(doc);

    ParticleDefinition d;
    auto num = [&](const char* key, float& out) {
        if (auto it = values.find(key); it != values.end()) out = std::strtof(it->second.c_str(), nullptr);
    };
    auto color = [&](const char* key, ColorF& out) {
        if (auto it = values.find(key); it != values.end()) out = parseColor(it->second);
    };
    if (auto it = values.find("texture"); it != values.end()) d.texture = it->second;
    if (auto it = values.find("maxParticles"); it != values.end())
        d.maxParticles = std::atoi(it->second.c_str());
    if (auto it = values.find("additive"); it != values.end()) d.additive = it->second == "1";
    num("duration", d.duration);
    num("emissionRate", d.emissionRate);
    num("lifetime", d.lifetime);
    num("lifetimeVariance", d.lifetimeVariance);
    num("speed", d.speed);
    num("speedVariance", d.speedVariance);
    num("angle", d.angle);
    num("angleVariance", d.angleVariance);
    num("gravityX", d.gravityX);
    num("gravityY", d.gravityY);
    num("sourceVarianceX", d.sourceVarianceX);
    num("sourceVarianceY", d.sourceVarianceY);
    num("startSize", d.startSize);
    num("startSizeVariance", d.startSizeVariance);
    num("endSize", d.endSize);
    num("endSizeVariance", d.endSizeVariance);
    num("startSpin", d.startSpin);
    num("startSpinVariance", d.startSpinVariance);
    num("endSpin", d.endSpin);
    num("endSpinVariance", d.endSpinVariance);
    color("startColor", d.startColor);
    color("startColorVariance", d.startColorVariance);
    color("endColor", d.endColor);
    color("endColorVariance", d.endColorVariance);
    d.maxParticles = std::clamp(d.maxParticles, 0, 2000);  // a typo must not eat the frame
    return d;
}

}  // namespace eng
