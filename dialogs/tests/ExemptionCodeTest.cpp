// The exemption-code record and its stored form: a tree written to a code file and read
// back, the documented text form read with its defaults, and the file shipped with the
// plug-in.
#include <host/HostCalls.h>

#include "ExemptionCodesTestSupport.h"

namespace exemption_code_test {

using qs::test::CodesTest;
using qs::test::Node;
using qs::test::Outline;

TEST_F(CodesTest, NestedCodesAndAnyScriptRoundTripThroughTheFile) {
  const CExemptionCode group =
      Node("Privacy / 個人情報", "Личные данные — 50 %",
           {Node("B6", "Privacy",
                 {Node("B6(a)", "Подробно 詳細 🙂", {Node("x", "\"q\"\\")}, false)}),
            Node("B7", "Law enforcement", {}, false)});
  qs::test::WriteCodesFile(codesFile_, {group, Node("Empty", "No codes")});
  EXPECT_EQ(qs::test::ReadCodesFile(codesFile_),
            (std::vector<std::string>{Outline(group), "Empty|No codes"}));
  EXPECT_EQ(Outline(group),
            "Privacy / 個人情報|Личные данные — 50 %[B6|Privacy[B6(a)|Подробно 詳細 "
            "🙂-[x|\"q\"\\]],"
            "B7|Law enforcement-]");

  // Copies are deep.
  CExemptionCode copy = group;
  copy.Children[0].Children[0].Code = "changed";
  EXPECT_EQ(group.Children[0].Children[0].Code, "B6(a)");
}

TEST_F(CodesTest, TheTextFormReadsWithItsDefaults) {
  // A count of three with the second child missing reads the two there are; a group with no
  // keys reads with the defaults.
  folder_.Write("QuillshadeCodesLocal.cfs",
                "QSCAB 1\n"
                "\"NumGroups\" = int 3\n"
                "\"Group0\" = cab {\n"
                "  \"Code\" = text \"G\"\n"
                "  \"NumChildren\" = int 3\n"
                "  \"Node0\" = cab {\n"
                "    \"Code\" = text \"first\"\n"
                "    \"Desc\" = text \"one\"\n"
                "    \"Show\" = bool false\n"
                "  }\n"
                "  \"Node2\" = cab {\n"
                "    \"Code\" = text \"third\"\n"
                "  }\n"
                "}\n"
                "\"Group1\" = cab {\n"
                "}\n"
                "END\n");
  EXPECT_EQ(qs::test::ReadCodesFile(codesFile_),
            (std::vector<std::string>{"G|Description[first|one-,third|Description]",
                                      "Default|Description", "missing"}));

  CExemptionCode node;
  EXPECT_EQ(Outline(node), "No code|No description");
  node.Show = false;
  node.Children.push_back(Node("a", "b"));
  node.Clear();
  EXPECT_EQ(Outline(node), "|-");  // the show flag stays
  EXPECT_FALSE(node.LoadFromCab(nullptr));
  EXPECT_FALSE(node.SaveToSubCab(nullptr, "Node0"));
  EXPECT_FALSE(node.LoadFromSubCab(nullptr, "Node0"));
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "Node0", 5);  // not a cabinet
  EXPECT_FALSE(node.LoadFromSubCab(cab, "Node0"));
  EXPECT_FALSE(node.LoadFromSubCab(cab, "Node1"));
  ASCabDestroy(cab);
}

TEST_F(CodesTest, TheShippedCodesLoad) {
  const std::vector<std::string> groups =
      qs::test::ReadCodesFile(std::string(QS_SOURCE_DIR) + "/resources/shipped/Codes.cfs");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].rfind("FOIA|", 0), 0u) << groups[0];
  EXPECT_NE(groups[0].find("[(b)(7)(A)|"), std::string::npos) << groups[0];
  EXPECT_EQ(groups[1].rfind("Privacy Act|", 0), 0u) << groups[1];
}

}  // namespace exemption_code_test
