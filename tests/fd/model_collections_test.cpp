// Parameter code items, OPOS property items and their collections.
#include "fd/model/TPCR.h"
#include "fd/model/TROPOS.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QObject>

// Readable QString values in failure messages.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using enum TVelmar_ItIsType;
using enum TMayUseAfter;
using enum TRWType;
using enum TPacValueType;

// An empty code text with CodeInt -1 follows the parsing rule in CodeIntFollowsTheCodeText, where
// an empty text also gives -1.
TEST(PcrItem, FreshItemHasItsCreationValues)
{
    TPCRItem item;
    EXPECT_EQ(item.Version(), "1.0.0");
    EXPECT_EQ(item.ValueForTrue(), "1");
    EXPECT_EQ(item.CodeInt(), -1);
    EXPECT_EQ(item.SourceIndex_1(), -1);
    EXPECT_EQ(item.SourceIndex_2(), -1);
    EXPECT_EQ(item.rwType(), rwt_ReadOnly);
    EXPECT_EQ(item.MayUseAfter(), mua_OpenClaimEnable);
    EXPECT_EQ(item.ValueType(), pvt_String);
    EXPECT_EQ(item.ItIs(), st_Constant);
    EXPECT_TRUE(item.Name().isEmpty());
    EXPECT_TRUE(item.CodeTxt().isEmpty());
}

// The true value is set before set_PCRValues to show that set_PCRValues has no argument for it and
// leaves it alone. The code text "000051016" parses to 51016, with the leading zeros dropped.
TEST(PcrItem, SetValuesStoresEveryArgumentAndKeepsValueForTrue)
{
    TPCRItem item;
    item.setValueForTrue("Y");
    ASSERT_TRUE(item.set_PCRValues("000051016", "max_InOut_Sum", st_StatusBit, mua_Always, rwt_ReadWrite, pvt_Integer,
                                   "12", 3, 4, "2.0.1"));
    EXPECT_EQ(item.CodeTxt(), "000051016");
    EXPECT_EQ(item.CodeInt(), 51016);
    EXPECT_EQ(item.Name(), "max_InOut_Sum");
    EXPECT_EQ(item.ItIs(), st_StatusBit);
    EXPECT_EQ(item.MayUseAfter(), mua_Always);
    EXPECT_EQ(item.rwType(), rwt_ReadWrite);
    EXPECT_EQ(item.ValueType(), pvt_Integer);
    EXPECT_EQ(item.Value(), "12");
    EXPECT_EQ(item.SourceIndex_1(), 3);
    EXPECT_EQ(item.SourceIndex_2(), 4);
    EXPECT_EQ(item.Version(), "2.0.1");
    EXPECT_EQ(item.ValueForTrue(), "Y");
}

// CodeInt is recomputed on every set_PCRValues. A text that is wholly a signed integer within 32
// bits gives that value; trailing or leading letters, an empty text and 99999999999 all give -1.
// The preset 7 shows that a failed parse overwrites the old value instead of keeping it.
TEST(PcrItem, CodeIntFollowsTheCodeText)
{
    struct Case {
        const char *text;
        int code;
    };
    const Case cases[] = {
        {"000051016", 51016},       {"000810001", 810001}, {"0", 0}, {"-12", -12}, {"12a", -1}, {"", -1}, {"A0001", -1},
        {"99999999999", -1}, // beyond 32 bits
        {"2147483647", 2147483647},
    };
    for (const auto &c : cases) {
        TPCRItem item;
        item.setCodeInt(7);
        item.set_PCRValues(c.text, "n", st_Constant, mua_Open, rwt_ReadOnly, pvt_String, "", -1, -1, "1.0.0");
        EXPECT_EQ(item.CodeInt(), c.code) << c.text;
        EXPECT_EQ(item.CodeTxt(), c.text) << "the text is kept as given";
    }
}

// The twelve values checked are name, kind, access, use-after, value type, value, true value, code
// text, code integer, version and both source indexes.
TEST(PcrItem, AssignCopiesAllTwelveValues)
{
    TPCRItem src;
    src.set_PCRValues("000000042", "answer", st_Calculation, mua_Deprecated, rwt_ReadWrite, pvt_Boolean, "v", 5, 6,
                      "9.9.9");
    src.setValueForTrue("T");
    src.setCodeInt(41); // deliberately out of step with the text: Assign copies, it does not recompute
    TPCRItem dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Name(), "answer");
    EXPECT_EQ(dst.ItIs(), st_Calculation);
    EXPECT_EQ(dst.rwType(), rwt_ReadWrite);
    EXPECT_EQ(dst.MayUseAfter(), mua_Deprecated);
    EXPECT_EQ(dst.ValueType(), pvt_Boolean);
    EXPECT_EQ(dst.Value(), "v");
    EXPECT_EQ(dst.ValueForTrue(), "T");
    EXPECT_EQ(dst.CodeTxt(), "000000042");
    EXPECT_EQ(dst.CodeInt(), 41);
    EXPECT_EQ(dst.Version(), "9.9.9");
    EXPECT_EQ(dst.SourceIndex_1(), 5);
    EXPECT_EQ(dst.SourceIndex_2(), 6);
}

// Items from Add and Insert report the collection's owner object as Owner. Insert(1) puts b
// between a and c and moves c from index 1 to 2. Positions 4 and -1 are rejected with null and
// leave the count at 3.
TEST(PcrCollection, ItemsTakeTheOwnerAndKeepTheirPlaces)
{
    QObject device;
    TPCR pcr(&device);
    auto *a = pcr.Add();
    auto *c = pcr.Add();
    auto *b = pcr.Insert(1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Owner(), &device);
    EXPECT_EQ(b->Owner(), &device);
    EXPECT_EQ(pcr.Count(), 3);
    EXPECT_EQ(pcr.GetItem(1), b);
    EXPECT_EQ(c->Index(), 2);

    EXPECT_EQ(pcr.Insert(4), nullptr) << "beyond the end";
    EXPECT_EQ(pcr.Insert(-1), nullptr);
    EXPECT_EQ(pcr.GetItem(3), nullptr);
    EXPECT_EQ(pcr.Count(), 3);

    // Deleting index 0 moves b down to index 0. With two items left, index 2 is out of range, so
    // Delete returns false.
    EXPECT_TRUE(pcr.Delete(0));
    EXPECT_EQ(b->Index(), 0);
    EXPECT_FALSE(pcr.Delete(2));
    pcr.Clear();
    EXPECT_EQ(pcr.Count(), 0);
}

// SetItem copies values into the existing object, so GetItem(0) still returns the same pointer.
// The code integer is derived again, giving 10001 from "000010001". With one item, index 1 fails.
TEST(PcrCollection, SetItemCopiesValuesAndKeepsTheItem)
{
    TPCR pcr;
    auto *slot = pcr.Add();
    TPCRItem value;
    value.set_PCRValues("000010001", "last_ErrorCode", st_Constant, mua_Always, rwt_ReadOnly, pvt_String, "", -1, -1,
                        "1.0.0");
    ASSERT_TRUE(pcr.SetItem(0, value));
    EXPECT_EQ(pcr.GetItem(0), slot);
    EXPECT_EQ(slot->Name(), "last_ErrorCode");
    EXPECT_EQ(slot->CodeInt(), 10001);
    EXPECT_FALSE(pcr.SetItem(1, value));
}

// The collection enforces no uniqueness: three items share one code text, and two of them share a
// name.
TEST(PcrCollection, DuplicateCodesAndNamesAreKept)
{
    TPCR pcr;
    for (const char *name : {"eSBit_Command_SyntaxError", "eSBit_Command_InvalidCode", "eSBit_Command_InvalidCode"})
        pcr.Add()->set_PCRValues("000021003", name, st_Constant, mua_OpenClaimEnable, rwt_ReadOnly, pvt_String, "", -1,
                                 -1, "1.0.0");
    ASSERT_EQ(pcr.Count(), 3);
    EXPECT_EQ(pcr.GetItem(1)->Name(), pcr.GetItem(2)->Name());
    EXPECT_EQ(pcr.GetItem(0)->CodeInt(), pcr.GetItem(2)->CodeInt());
}

// Assign drops b's "old" item and makes new objects, not shared pointers. The copies report b's
// owner, not a's. Assigning b to itself leaves both items in place.
TEST(PcrCollection, AssignCopiesItemByItem)
{
    QObject ownerA, ownerB;
    TPCR a(&ownerA), b(&ownerB);
    a.Add()->setName("one");
    a.Add()->setName("two");
    b.Add()->setName("old");
    b.Assign(a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetItem(1)->Name(), "two");
    EXPECT_EQ(b.GetItem(1)->Owner(), &ownerB);
    EXPECT_NE(b.GetItem(0), a.GetItem(0));
    b.Assign(b); // assigning to itself keeps the content
    EXPECT_EQ(b.Count(), 2);
}

// A blank name shows as "Item" + index and becomes the item's name; the same rule for every item class.
TEST(CollectionItem, BlankNameShowsAsItemIndexAndIsKept)
{
    // A name of only spaces counts as blank. Reading DisplayName for index 3 gives "Item3" and
    // also stores it as the name, so Name reads "Item3" afterwards.
    TPCR pcr;
    for (int i = 0; i < 4; ++i)
        pcr.Add()->setName("named");
    pcr.GetItem(3)->setName("   ");
    EXPECT_EQ(pcr.GetItem(3)->DisplayName(), "Item3");
    EXPECT_EQ(pcr.GetItem(3)->Name(), "Item3");
    EXPECT_EQ(pcr.GetItem(2)->DisplayName(), "named");

    // The index in the generated name counts within one collection only. The item added to sValues
    // does not shift bValues, so the first bValues item is "Item0".
    TROPOS opos;
    opos.Props().sValues().Add();
    auto *b = opos.Props().bValues().Add();
    opos.Props().bValues().Add();
    EXPECT_EQ(opos.Props().bValues().GetItem(1)->DisplayName(), "Item1");
    EXPECT_EQ(b->DisplayName(), "Item0");
    EXPECT_EQ(b->Name(), "Item0");
}

// The three item classes differ in their starting version and value: "" and -1 for TIItem, "1.0"
// and false for TBItem, "1.0" and "" for TSItem. The loop checks the base fields they share
// through TOPItem pointers.
TEST(OposItems, CreationValuesDifferPerClass)
{
    TIItem i;
    TBItem b;
    TSItem s;
    EXPECT_EQ(i.Version(), "");
    EXPECT_EQ(b.Version(), "1.0");
    EXPECT_EQ(s.Version(), "1.0");
    EXPECT_EQ(i.Value(), -1);
    EXPECT_FALSE(b.Value());
    EXPECT_EQ(s.Value(), "");
    for (const TOPItem *item : std::initializer_list<const TOPItem *>{&i, &b, &s}) {
        EXPECT_EQ(item->dCode(), -1);
        EXPECT_EQ(item->UseAfter(), mua_OpenClaimEnable);
        EXPECT_EQ(item->Mutability(), rwt_ReadOnly);
        EXPECT_TRUE(item->Name().isEmpty());
    }
}

// Between different classes Assign copies only the base fields. The TSItem keeps its own "keep"
// but takes code 7, the name, version, use-after and mutability from the TIItem. Same-class
// assigns also carry the value, for both int and bool.
TEST(OposItems, AssignCopiesTheValueOnlyBetweenItemsOfOneClass)
{
    TIItem src;
    src.set_Item(7, "OutputID", "1.3", mua_Open, rwt_ReadWrite);
    src.set_ItemValue(42);

    TIItem sameClass;
    sameClass.Assign(src);
    EXPECT_EQ(sameClass.Value(), 42);
    EXPECT_EQ(sameClass.Name(), "OutputID");

    TSItem otherClass;
    otherClass.set_ItemValue("keep");
    otherClass.Assign(src);
    EXPECT_EQ(otherClass.Value(), "keep");
    EXPECT_EQ(otherClass.dCode(), 7);
    EXPECT_EQ(otherClass.Name(), "OutputID");
    EXPECT_EQ(otherClass.Version(), "1.3");
    EXPECT_EQ(otherClass.UseAfter(), mua_Open);
    EXPECT_EQ(otherClass.Mutability(), rwt_ReadWrite);

    TBItem b1, b2;
    b1.set_ItemValue(true);
    b2.Assign(b1);
    EXPECT_TRUE(b2.Value());
}

// addProperty picks a collection by the value text. Integer texts such as "0" and "-7" go to the
// int collection. "true" and "false" in any letter case go to the bool collection and read back as
// "True" and "False". Anything else, including "", "12abc" and "1.5", goes to the text collection
// unchanged.
TEST(OposProps, ValueTextDecidesTheCollection)
{
    enum Where { Ints, Bools, Texts };
    struct Case {
        const char *value;
        Where where;
        const char *stored; // the stored value as text
    };
    const Case cases[] = {
        {"0", Ints, "0"},          {"-7", Ints, "-7"},        {"True", Bools, "True"}, {"TRUE", Bools, "True"},
        {"false", Bools, "False"}, {"FaLsE", Bools, "False"}, {"", Texts, ""},         {"12abc", Texts, "12abc"},
        {"yes", Texts, "yes"},     {"1.5", Texts, "1.5"},
    };
    for (const auto &c : cases) {
        TROPOS opos;
        TProps &p = opos.Props();
        ASSERT_TRUE(p.addProperty(1, "P", c.value, "1.6", mua_OpenClaim, rwt_ReadWrite)) << c.value;
        // The counts are indexed by Where, so exactly the collection the case names must hold one
        // item and the other two none.
        const int counts[] = {p.iValues().Count(), p.bValues().Count(), p.sValues().Count()};
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(counts[w], w == c.where ? 1 : 0) << c.value;
        // The item is cast to TOPItem so valueText and the shared fields can be checked the same
        // way whichever collection holds it.
        const TOPItem *item = c.where == Ints    ? static_cast<const TOPItem *>(p.iValues().GetItem(0))
                              : c.where == Bools ? static_cast<const TOPItem *>(p.bValues().GetItem(0))
                                                 : static_cast<const TOPItem *>(p.sValues().GetItem(0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->valueText(), c.stored) << c.value;
        EXPECT_EQ(item->dCode(), 1);
        EXPECT_EQ(item->Name(), "P");
        EXPECT_EQ(item->Version(), "1.6");
        EXPECT_EQ(item->UseAfter(), mua_OpenClaim);
        EXPECT_EQ(item->Mutability(), rwt_ReadWrite);
        EXPECT_EQ(item->Owner(), &opos) << "items name the mirror as their owner";
    }
}

// After Assign, b's "Old" is gone and each collection holds one copied item, owned by b.
// Props().Count() totals all three collections, giving 3. Clearing a afterwards leaves b's three,
// so the copies do not depend on a.
TEST(OposProps, ClearEmptiesAllThreeAndAssignCopiesThem)
{
    TROPOS a;
    a.Props().addProperty(1, "State", "0", "1.3", mua_Always, rwt_ReadOnly);
    a.Props().addProperty(1, "Claimed", "False", "1.3", mua_Open, rwt_ReadOnly);
    a.Props().addProperty(1, "ErrorString", "", "1.3", mua_Open, rwt_ReadOnly);

    TROPOS b;
    b.Props().addProperty(1, "Old", "x", "1.3", mua_Open, rwt_ReadOnly);
    b.Assign(a);
    EXPECT_EQ(b.Version(), "1.0.0.0");
    EXPECT_EQ(b.Props().iValues().Count(), 1);
    EXPECT_EQ(b.Props().bValues().Count(), 1);
    ASSERT_EQ(b.Props().sValues().Count(), 1);
    EXPECT_EQ(b.Props().sValues().GetItem(0)->Name(), "ErrorString");
    EXPECT_EQ(b.Props().iValues().GetItem(0)->Owner(), &b);

    a.Props().Clear();
    EXPECT_EQ(a.Props().Count(), 0);
    EXPECT_EQ(b.Props().Count(), 3) << "the copy is independent";
}
