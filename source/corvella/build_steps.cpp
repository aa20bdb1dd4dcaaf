#include "corvella/build_steps.h"

#include "corvella/classify.h"
#include "corvella/corvella_ids.h"
#include "corvella/spline_access.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

constexpr Int32 kInt32Min = std::numeric_limits<Int32>::min();
constexpr Int32 kInt32Max = std::numeric_limits<Int32>::max();

// The hint values that stand for "no hint".
constexpr Float kNoHintParameter = -1.0;
constexpr Float kNoHintDirection = 0.0;

// How far a triangle build widens the range of a hinted border.
constexpr Float kRangeWidening = 0.01;

Float FiniteOr(Float value, Float absent)
{
    return std::isfinite(value) ? value : absent;
}

// A border found before its spline's start (through the wrap point of a closed spline) is
// reported one turn later, so that readers of the results see parameters from 0 on.
void ShiftIntoUnitTurn(Float& s, Float& e)
{
    if (s < 0.0)
    {
        s += 1.0;
        e += 1.0;
    }
    if (e < 0.0)
    {
        s += 1.0;
        e += 1.0;
    }
}

Float BackIntoUnitTurn(Float t)
{
    return t > 1.0 ? t - 1.0 : t;
}

// Marks the hints of border k as used and gives the border the range the build found.
void ConsumeHint(BaseContainer& bc, Int32 k, const PatchSide& side, Float s, Float e,
                 HintRangeStyle style)
{
    bc.SetFloat(PatchHintId(PATCH_HINT_START, k), kNoHintParameter);
    bc.SetFloat(PatchHintId(PATCH_HINT_END, k), kNoHintParameter);
    bc.SetFloat(PatchHintId(PATCH_HINT_DIRECTION, k), kNoHintDirection);
    bc.SetInt32(PatchHintId(PATCH_HINT_MODE, k), 0);

    Float first = BackIntoUnitTurn(s);
    Float last = BackIntoUnitTurn(e);
    if (side.direction < 0.0)
        std::swap(first, last);
    if (style == HintRangeStyle::Widened)
    {
        first = std::max(0.0, first - kRangeWidening);
        last = std::min(1.0, last + kRangeWidening);
    }
    bc.SetFloat(PatchRangeStartId(k), first);
    bc.SetFloat(PatchRangeEndId(k), last);
}

void WriteSplineMeasures(BaseContainer& bc, Int32 k, const SplineObject* spline,
                         const SplineLengthData* length, Float s, Float e)
{
    bc.SetFloat(PatchBorderId(PATCH_BORDER_START, k), s);
    bc.SetFloat(PatchBorderId(PATCH_BORDER_END, k), e);
    bc.SetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, k), spline->GetPointCount());
    bc.SetInt32(PatchBorderId(PATCH_BORDER_LENGTH, k),
                TruncateToInt32(length->GetLength() * 100.0));
}

void WriteSplineEndPoints(BaseContainer& bc, Int32 k, const SplineObject* spline,
                          const BaseObject* child)
{
    const Int32 count = spline->GetPointCount();
    if (count <= 1)
        return;
    const Vector* points = spline->GetPointR();
    const Matrix mg = child->GetMg();
    bc.SetVector(PatchBorderId(PATCH_BORDER_FIRST_POINT, k), mg * points[0]);
    bc.SetVector(PatchBorderId(PATCH_BORDER_SECOND_POINT, k), mg * points[1]);
    bc.SetVector(PatchBorderId(PATCH_BORDER_LAST_POINT, k), mg * points[count - 1]);
}

// Sets the border count (4000) and the layout flag (4003) to 0, so that any failure
// leaves them so.
void ResetLayoutResults(BaseContainer& bc)
{
    bc.SetInt32(PATCH_BORDER_COUNT, 0);
    bc.SetInt32(PATCH_QUAD_LAYOUT, 0);
}

// The first count children of clone as border splines, written to sides (every other field
// zero). No first child gives error 1; a missing one of the next count - 1 answers false
// without a code; a child that does not stand for a spline with points (a Null for its first
// child, then an Instance for its link) gives error 2.
Bool ResolveBorders(const BaseDocument* doc, const BaseObject* clone, Int32 count, PatchSide* sides,
                    Int32& error)
{
    BaseObject* children[4] = {};
    children[0] = clone->GetDown();
    if (!children[0])
    {
        error = PATCH_ERROR_NO_BORDERS;
        return false;
    }
    for (Int32 k = 1; k < count; ++k)
    {
        children[k] = children[k - 1]->GetNext();
        if (!children[k])
            return false;
    }
    for (Int32 k = 0; k < count; ++k)
    {
        BaseObject* resolved = GetSplineFromLink(doc, children[k], false);
        SplineObject* spline = resolved ? resolved->GetRealSpline() : nullptr;
        if (!spline)
        {
            error = PATCH_ERROR_BORDER_SPLINE;
            return false;
        }
        sides[k] = PatchSide{};
        sides[k].spline = spline;
    }
    return true;
}

// Copies the one-shot hints of borders 0 to count - 1 into sides: start and end (rounded to
// 0.001 when roundToThousandths), direction and mode. A non-finite value counts as absent:
// start and end -1, direction 0.
void ReadBorderHints(const BaseContainer& bc, Int32 count, Bool roundToThousandths,
                     PatchSide* sides)
{
    for (Int32 k = 0; k < count; ++k)
    {
        Float start = bc.GetFloat(PatchHintId(PATCH_HINT_START, k), kNoHintParameter);
        Float end = bc.GetFloat(PatchHintId(PATCH_HINT_END, k), kNoHintParameter);
        if (roundToThousandths)
        {
            start = RoundToThousandth(start);
            end = RoundToThousandth(end);
        }
        sides[k].start = FiniteOr(start, kNoHintParameter);
        sides[k].end = FiniteOr(end, kNoHintParameter);
        sides[k].direction = FiniteOr(
            bc.GetFloat(PatchHintId(PATCH_HINT_DIRECTION, k), kNoHintDirection), kNoHintDirection);
        sides[k].mode = bc.GetInt32(PatchHintId(PATCH_HINT_MODE, k), 0);
    }
}

// A UVW tag on mesh with one record per polygon from the point UVs (a triangle's fourth UV
// repeats its third); false when the tag cannot be made.
Bool AttachUvwTag(PolygonObject* mesh, const Vector* uv)
{
    const Int32 polygonCount = mesh->GetPolygonCount();
    VariableTag* tag = mesh->MakeVariableTag(Tuvw, polygonCount, nullptr);
    if (!tag)
        return false;
    const CPolygon* polygons = mesh->GetPolygonR();
    UVWHandle data = tag->GetDataAddressW();
    for (Int32 p = 0; p < polygonCount; ++p)
    {
        const CPolygon& poly = polygons[p];
        UVWTag::Set(data, p, UVWStruct(uv[poly.a], uv[poly.b], uv[poly.c], uv[poly.d]));
    }
    return true;
}

// Gives mesh the Phong setting of the patch object's first Phong tag, if it has one.
void CopyPhong(const BaseObject* patch, PolygonObject* mesh)
{
    const BaseTag* phong = patch->GetTag(Tphong);
    if (!phong)
        return;
    const BaseContainer& settings = *phong->GetDataInstance();
    mesh->SetPhong(true, settings.GetBool(PHONGTAG_PHONG_ANGLELIMIT, false),
                   settings.GetFloat(PHONGTAG_PHONG_ANGLE, 0.0));
}

// The last step of a successful build: writes the border count and the layout flag and
// tells mesh that it changed.
void PublishPatchMesh(BaseContainer& bc, PolygonObject* mesh, Int32 borderCount, Bool allQuads)
{
    bc.SetInt32(PATCH_BORDER_COUNT, borderCount);
    bc.SetInt32(PATCH_QUAD_LAYOUT, allQuads ? 1 : 0);
    mesh->Message(MSG_UPDATE);
}

} // namespace

void PatchMeshDeleter::operator()(PolygonObject* mesh) const
{
    BaseObject* op = mesh;
    BaseObject::Free(op);
}

Int32 TruncateToInt32(Float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<Float>(kInt32Min))
        return kInt32Min;
    if (value >= static_cast<Float>(kInt32Max))
        return kInt32Max;
    return static_cast<Int32>(value);
}

Int32 ClampToInt32(Int64 value)
{
    return static_cast<Int32>(std::clamp<Int64>(value, kInt32Min, kInt32Max));
}

const BaseContainer* GetGroupSettings(const BaseObject* patch)
{
    const BaseObject* group = GetGroupParent(patch);
    return group ? group->GetDataInstance() : nullptr;
}

void ReadUvCorners(const BaseContainer& bc, Vector corners[4])
{
    for (Int32 i = 0; i < 4; ++i)
        corners[i] =
            Vector(bc.GetFloat(PATCH_UV_A_U + 2 * i), bc.GetFloat(PATCH_UV_A_V + 2 * i), 0.0);
    Vector& a = corners[0];
    Vector& b = corners[1];
    Vector& c = corners[2];
    Vector& d = corners[3];
    if (bc.GetBool(PATCH_UV_FLIP_U))
    {
        std::swap(a.x, b.x);
        std::swap(c.x, d.x);
    }
    if (bc.GetBool(PATCH_UV_FLIP_V))
    {
        std::swap(a.y, d.y);
        std::swap(b.y, c.y);
    }
    if (bc.GetBool(PATCH_UV_SWAP))
        for (Int32 i = 0; i < 4; ++i)
            std::swap(corners[i].x, corners[i].y);
}

PatchMesh AllocPatchMesh(Int64 pointCount, Int64 polygonCount, Int32& error)
{
    PatchMesh mesh;
    if (FitsInt32(pointCount) && FitsInt32(polygonCount))
        mesh.reset(
            PolygonObject::Alloc(static_cast<Int32>(pointCount), static_cast<Int32>(polygonCount)));
    if (!mesh)
        error = PATCH_ERROR_MESH_ALLOC;
    return mesh;
}

UvBuffer AllocUvBuffer(Int64 count, Int32& error)
{
    UvBuffer uv = AllocHostBlock<Vector>(count);
    if (!uv)
        error = PATCH_ERROR_UV_ALLOC;
    return uv;
}

Bool WriteBorderResults(BaseObject* patch, const PatchSide* sides, const Float* starts,
                        const Float* ends, Int32 count, HintRangeStyle style, Int32& error)
{
    const LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
    {
        error = PATCH_ERROR_LENGTH_ALLOC;
        return false;
    }
    BaseContainer& bc = *patch->GetDataInstance();
    const BaseObject* child = patch->GetDown();
    for (Int32 k = 0; k < count; ++k)
    {
        Float s = starts[k];
        Float e = ends[k];
        ShiftIntoUnitTurn(s, e);
        if (sides[k].start >= 0.0)
            ConsumeHint(bc, k, sides[k], s, e, style);
        if (!length->Init(sides[k].spline, 0, 0))
        {
            error = PATCH_ERROR_LENGTH_INIT;
            return false;
        }
        WriteSplineMeasures(bc, k, sides[k].spline, length.get(), s, e);
        if (!child)
            return false;
        WriteSplineEndPoints(bc, k, sides[k].spline, child);
        child = child->GetNext();
    }
    return true;
}

void WriteCornerResults(BaseContainer& bc, const Vector* corners, Int32 count)
{
    for (Int32 i = 0; i < 4; ++i)
        bc.SetVector(PATCH_CORNER_A + i, corners[std::min(i, count - 1)]);
    for (Int32 i = 0; i < count; ++i)
        bc.SetVector(PATCH_EDGE_AB + i, corners[(i + 1) % count] - corners[i]);

    const Vector ab = corners[1] - corners[0];
    const Vector ac = corners[2] - corners[0];
    bc.SetVector(PATCH_NORMAL,
                 Cross(ab, ac).GetNormalized() * ((ab.GetLength() + ac.GetLength()) * 0.25));
}

Bool BeginPatchBuild(const BaseDocument* doc, BaseObject* patch, const BaseObject* clone,
                     Int32 count, Bool roundHints, PatchSide* sides, Int32& error)
{
    BaseContainer& bc = *patch->GetDataInstance();
    ResetLayoutResults(bc);
    if (!ResolveBorders(doc, clone, count, sides, error))
        return false;
    ReadBorderHints(bc, count, roundHints, sides);
    return true;
}

PolygonObject* FinishPatchMesh(BaseObject* patch, PatchMesh& mesh, UvBuffer& uv, Int32 borderCount,
                               Bool allQuads, Int32 uvTagError, Int32& error)
{
    if (!AttachUvwTag(mesh.get(), uv.get()))
    {
        error = uvTagError;
        return nullptr;
    }
    uv.reset();
    CopyPhong(patch, mesh.get());
    PublishPatchMesh(*patch->GetDataInstance(), mesh.get(), borderCount, allQuads);
    return mesh.release();
}
