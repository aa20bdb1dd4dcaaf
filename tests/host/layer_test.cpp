// Layers: the switches a node's layer gives it in a document.
#include "host_ptrs.h"

#include "host/host.h"

#include <gtest/gtest.h>

namespace
{

// Reads the layer's own switches, changes solo alone and writes the whole record back, so the
// other switches keep their values.
LayerObject* AddLayer(BaseDocument* doc, const char* name, Bool solo)
{
    LayerObject* layer = doc->AddLayer(name);
    LayerData data = layer->GetRawData();
    data.solo = solo;
    layer->SetLayerData(data);
    return layer;
}

} // namespace

TEST(Layer, NodesWithoutALayerHaveNoLayerData)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* op = BaseObject::Alloc(Onull);
    doc->InsertObject(op, nullptr, nullptr);
    EXPECT_EQ(op->GetLayerData(doc.get()), nullptr);
    EXPECT_EQ(doc->GetFirstLayer(), nullptr);
}

TEST(Layer, ANodeReadsItsLayersSwitches)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* op = BaseObject::Alloc(Onull);
    doc->InsertObject(op, nullptr, nullptr);
    LayerObject* layer = doc->AddLayer("walls");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(doc->GetFirstLayer(), layer);
    EXPECT_EQ(layer->GetName(), String("walls"));

    LayerData data;
    // Only two switches are turned off. Render and deformers keep the defaults of LayerData, which
    // the checks below expect to be on.
    data.view = false;
    data.generators = false;
    layer->SetLayerData(data);
    // The layer gets its switches before the node is attached; the node's data is then looked up
    // through the layer and the document.
    op->SetLayerObject(layer);
    EXPECT_EQ(op->GetLayerObject(doc.get()), layer);
    const LayerData* read = op->GetLayerData(doc.get());
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->view);
    EXPECT_FALSE(read->generators);
    EXPECT_TRUE(read->render);
    EXPECT_TRUE(read->deformers);

    // The record's second and sixth Bools are the view and generators switches.
    const Bool* switches = &read->solo;
    // Index 0 is solo itself. Reading by position pins the layout of the record: a switch moved or
    // inserted would pass the checks by name above but fail here.
    EXPECT_FALSE(switches[1]);
    EXPECT_FALSE(switches[5]);
    EXPECT_TRUE(switches[2]);

    auto* clone = static_cast<BaseObject*>(op->GetClone(COPYFLAGS_NONE));
    doc->InsertObject(clone, nullptr, nullptr);
    EXPECT_EQ(clone->GetLayerObject(doc.get()), layer) << "a clone keeps its layer";

    // A null layer detaches the node, which puts it back in the state of a node that never had
    // one.
    op->SetLayerObject(nullptr);
    EXPECT_EQ(op->GetLayerData(doc.get()), nullptr);
}

TEST(Layer, ALayerCountsOnlyInItsDocument)
{
    DocumentPtr doc(BaseDocument::Alloc());
    DocumentPtr other(BaseDocument::Alloc());
    BaseObject* op = BaseObject::Alloc(Onull);
    doc->InsertObject(op, nullptr, nullptr);
    // The node sits in one document and the layer in the other. The lookup goes by the document
    // passed in, so it finds the layer through other, but not through doc or without a document.
    op->SetLayerObject(other->AddLayer("elsewhere"));
    EXPECT_EQ(op->GetLayerData(doc.get()), nullptr);
    EXPECT_NE(op->GetLayerData(other.get()), nullptr);
    EXPECT_EQ(op->GetLayerData(nullptr), nullptr);

    LayerObject* gone = doc->AddLayer("gone");
    op->SetLayerObject(gone);
    // The node still refers to the layer when it is freed. The next lookup must come back with
    // null and not with data of the freed layer.
    LayerObject::Free(gone);
    EXPECT_EQ(op->GetLayerData(doc.get()), nullptr) << "a freed layer is no layer";
}

TEST(Layer, SoloLayersHideTheOthersUnlessRaw)
{
    DocumentPtr doc(BaseDocument::Alloc());
    LayerObject* plain = AddLayer(doc.get(), "plain", false);
    LayerObject* solo = AddLayer(doc.get(), "solo", true);
    BaseObject* onPlain = BaseObject::Alloc(Onull);
    BaseObject* onSolo = BaseObject::Alloc(Onull);
    doc->InsertObject(onPlain, nullptr, nullptr);
    doc->InsertObject(onSolo, nullptr, nullptr);
    onPlain->SetLayerObject(plain);
    onSolo->SetLayerObject(solo);

    // The plain layer's own view and render switches are still on. They read as off because
    // another layer in the document is solo.
    EXPECT_FALSE(onPlain->GetLayerData(doc.get())->view);
    EXPECT_FALSE(onPlain->GetLayerData(doc.get())->render);
    // The second argument asks for the layer's own switches, without the effect of solo layers.
    EXPECT_TRUE(onPlain->GetLayerData(doc.get(), true)->view);
    EXPECT_TRUE(onSolo->GetLayerData(doc.get())->view);

    // Starts from the raw record so that just the solo switch changes. With no solo layer left,
    // the plain layer's view is on again without having been touched.
    LayerData data = solo->GetRawData();
    data.solo = false;
    solo->SetLayerData(data);
    EXPECT_TRUE(onPlain->GetLayerData(doc.get())->view);
}
