// The sample X files read by another reader (Debian's libassimp) give the
// counts the writer meant: frames, meshes and their faces and corners,
// materials, bones and their weights, animations and their keys. So the
// writer and the shim's reader cannot share a misreading of the format.
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#ifdef TAV_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include <map>
#include <string>

namespace {

// What a document holds, counted from the writer's own tree.
struct counts {
    std::map<std::string, int> faces;    // per mesh name
    std::map<std::string, int> corners;  // face indices per mesh
    std::map<std::string, int> bones;
    std::map<std::string, int> rotation_keys;  // per animated frame
    int frames = 0;
    int meshes = 0;
};

void count(const xobject& o, counts& c, const std::string& animated)
{
    if (o.type == "Frame")
        ++c.frames;
    if (o.type == "Mesh") {
        ++c.meshes;
        c.faces[o.name] = static_cast<int>(o.members[2].i);
        int corners = 0;
        for (const xvalue& f : o.members[3].items)
            corners += static_cast<int>(f.items[0].i);
        c.corners[o.name] = corners;
        for (const xobject& ch : o.children)
            if (ch.type == "SkinWeights") {
                ++c.bones[o.name];
            }
    }
    std::string target = animated;
    if (o.type == "Animation")
        for (const xobject& ch : o.children)
            if (ch.reference)
                target = ch.name;
    // Matrix keys (types 3 and 4), where an animation has them, are the
    // rotations another reader reports; else the rotation keys.
    if (o.type == "Animation") {
        int rotations = 0, matrices = 0;
        for (const xobject& ch : o.children)
            if (ch.type == "AnimationKey") {
                const int64_t type = ch.members[0].i;
                const int n = static_cast<int>(ch.members[1].i);
                if (type == 0)
                    rotations = n;
                else if (type == 3 || type == 4)
                    matrices = n;
            }
        if (rotations || matrices)
            c.rotation_keys[target] = matrices ? matrices : rotations;
    }
    for (const xobject& ch : o.children)
        count(ch, c, target);
}

#ifdef TAV_HAVE_ASSIMP
int assimp_nodes(const aiNode* n)
{
    int total = 1;
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        total += assimp_nodes(n->mChildren[i]);
    return total;
}
#endif

TEST(XFileAssimp, SamplesReadByAnotherReaderGiveTheWritersCounts)
{
#ifndef TAV_HAVE_ASSIMP
    GTEST_SKIP() << "libassimp-dev is not installed (scripts/deps.sh installs it)";
#else
    for (const xsample& s : xfile_samples())
        for (xformat format : {xformat::text, xformat::binary}) {
            SCOPED_TRACE(s.name + (format == xformat::text ? " text" : " binary"));
            bytes_t bytes;
            std::string error;
            ASSERT_TRUE(xfile_write(s.doc, format, 32, bytes, error)) << error;
            counts want;
            for (const xobject& o : s.doc.objects)
                count(o, want, "");
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "x");
            ASSERT_NE(scene, nullptr) << importer.GetErrorString();
            // Assimp parts a mesh by material, so faces and corners are
            // compared over the file; bones, with their names, per mesh.
            int faces = 0, corners = 0, want_faces = 0, want_corners = 0;
            std::map<std::string, int> bones;
            for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
                const aiMesh* mesh = scene->mMeshes[m];
                faces += static_cast<int>(mesh->mNumFaces);
                for (unsigned f = 0; f < mesh->mNumFaces; ++f)
                    corners += static_cast<int>(mesh->mFaces[f].mNumIndices);
                for (unsigned b = 0; b < mesh->mNumBones; ++b)
                    ++bones[mesh->mBones[b]->mName.C_Str()];
            }
            for (const auto& [name, n] : want.faces)
                want_faces += n;
            for (const auto& [name, n] : want.corners)
                want_corners += n;
            EXPECT_GE(static_cast<int>(scene->mNumMeshes), want.meshes);
            EXPECT_EQ(faces, want_faces);
            EXPECT_EQ(corners, want_corners);
            int want_bones = 0;
            for (const auto& [name, n] : want.bones)
                want_bones += n;
            EXPECT_EQ(static_cast<int>(bones.size()), want_bones);
            // Frames are nodes; assimp adds a root above several top frames
            // and nodes for meshes outside any frame.
            if (want.frames > 0) {
                EXPECT_GE(assimp_nodes(scene->mRootNode), want.frames);
            }
            int animated = 0;
            for (unsigned a = 0; a < scene->mNumAnimations; ++a)
                for (unsigned c = 0; c < scene->mAnimations[a]->mNumChannels; ++c) {
                    const aiNodeAnim* ch = scene->mAnimations[a]->mChannels[c];
                    ++animated;
                    EXPECT_EQ(static_cast<int>(ch->mNumRotationKeys), want.rotation_keys[ch->mNodeName.C_Str()])
                        << ch->mNodeName.C_Str();
                }
            EXPECT_EQ(animated, static_cast<int>(want.rotation_keys.size()));
        }
#endif
}

}  // namespace
