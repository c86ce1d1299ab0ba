// A module of its own for the window library's tests: a small layout, localized strings and a string table,
// registered with libwin32 under a made-up module handle.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tkl/TklApp.h"

namespace tkltest {

// Gives the window library's tests resources to load without a real module: layouts, English
// strings and a string table held as text and registered under an invented handle. Load() is the
// entry point. It registers the three resources, initialises the library, then loads the layouts
// and after them the strings, each by that same handle. Tests address windows by the ids in the
// XML and assert numbers taken from its rectangles, so an edit there has to be carried into them.
inline HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000)); }

// Texts are percent-encoded, so "Test%20dialog" is read back as "Test dialog". A rect is left,
// top, right, bottom at 96 dpi.
inline const char kLayout[] = R"(<?xml version="1.0"?>
<tklres>
  <pic id="900" file="one.svg" w="10" h="12"/>
  <pic id="901" file="two.svg" w="10" h="12"/>
  <pic id="910" states="900,901"/>
  <layout id="100" caption="Test%20dialog" size="200,100" style="popup" font="Segoe UI:9">
    <element kind="static" id="101" rect="10,10,110,30" text="Hello %26 welcome"/>
    <element kind="button" id="102" rect="120,60,190,90" text="OK"/>
    <element kind="edit" id="103" rect="10,40,110,60"/>
    <element kind="password" id="104" rect="10,70,110,90"/>
    <element kind="check" id="105" rect="120,10,190,30"/>
    <element kind="tkl.animate" id="106" rect="120,35,144,59" pic="900" visible="0"/>
    <element kind="container" id="107" rect="0,0,200,100">
      <element kind="hyperlink" id="108" rect="5,5,60,20" text="%3cA>Settings%3c/A>" link="settings"/>
    </element>
  </layout>
  <layout id="110" size="200,40" style="popup" font="Segoe UI:9">
    <element kind="check" id="111" rect="10,10,190,30" pic="900" text="Remember"/>
  </layout>
  <layout id="600" size="300,400" style="popup">
    <element kind="tkl.tree" id="601" rect="0,0,300,400"/>
  </layout>
  <pic id="920" file="frame.svg"/>
  <pic id="921" file="box.svg"/>
  <pic id="922" file="spinner.svg"/>
  <layout id="300" caption="Framed" size="200,120" style="popup" bkcolor="#FFFFFF" framepic="920" font="Segoe UI:10">
    <element kind="button" id="301" rect="10,34,90,58" pic="921" text="MMMM" enabled="0"/>
    <element kind="button" id="302" rect="100,34,180,58" pic="921" text="MMMM"/>
    <element kind="password" id="303" rect="10,62,190,86" pic="921"/>
    <element kind="memo" id="304" rect="10,90,140,114" pic="921"/>
    <element kind="tkl.animate" id="305" rect="150,90,174,114" pic="922"/>
    <element kind="static" id="306" rect="10,34,90,58" font="Segoe UI:8" visible="0"/>
  </layout>
  <layout id="200" size="300,200" style="child" bkcolor="#FFFFFF">
    <element kind="window" id="201" rect="0,0,150,100">
      <element kind="static" id="202" rect="10,10,50,30"/>
    </element>
  </layout>
</tklres>
)";

// String 101 has the id of a static element in layout 100 and replaces its text, while its hint
// becomes the tooltip. Ids 500 and 501 also occur in the string table, with other texts.
inline const char kStrings[] = R"(<?xml version="1.0"?>
<strings lang="EN">
  <string id="101" text="Hello %26 goodbye" hint="A greeting"/>
  <string id="500" text="Save %26 close"/>
  <string id="501" hint="only a hint"/>
  <string id="503" text="Caf%C3%A9 😀 100%25"/>
</strings>
)";

// Each line is an id, a tab and a text. The doubled backslash in 502 leaves a backslash and an n
// in the data, not a line break.
inline const char kTable[] = "500\tSave and close (table)\n501\tTable text\n502\tLine\\none\n";

inline void Register() {
    // Static, so the array outlives the call. The sizes leave out the terminating zero of each
    // literal.
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(kLayout), sizeof(kLayout) - 1},
        {"TKLXML", "TKLRES_EN", reinterpret_cast<const unsigned char*>(kStrings), sizeof(kStrings) - 1},
        {"STRINGTABLE", "#1", reinterpret_cast<const unsigned char*>(kTable), sizeof(kTable) - 1},
    };
    // The count has to follow the number of entries above.
    W32RegisterModuleResources(Module(), entries, 3);
}

// Registers and loads the layout and the English strings.
inline void Load() {
    Register();
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(Module(), u"TKLRES.XML", nullptr, 0, nullptr);
    QZ::CTklApp::LoadXml(Module(), nullptr, u"EN", 0, nullptr);
}

}  // namespace tkltest
