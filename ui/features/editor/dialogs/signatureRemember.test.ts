import { defaultWorkspace, newContract, type Contract, type SignatureImage, type Workspace } from "../../../model";
import { assignSlot } from "../../../components/signatureRecords";
import { rememberedPartyA, rememberedPartyB } from "./signatureRemember";

const image = (id: string, dataUrl = "data:image/png;base64,iVBORw0KGgo="): SignatureImage => ({
  id,
  name: id,
  roleHint: "partyA",
  dataUrl,
  widthMm: 36,
  createdAt: "2025-03-01T00:00:00.000Z",
});

/** A workspace whose library holds a picture under every id the cases name. */
function setup(): { workspace: Workspace; contract: Contract } {
  const workspace = defaultWorkspace();
  workspace.signatures = ["sig_rep", "sig_staff", "sig_stamp", "sig_acc", "x", "st", "new_stamp"].map((id) => image(id));
  const contract = newContract("design", workspace);
  return { workspace, contract };
}

describe("assignSlot", () => {
  test("setting an image fills only its slot and turns the signatures on; clearing removes the key", () => {
    const { contract } = setup();
    const off = { ...contract, showSignatures: false };
    const set = assignSlot("partyBStamp", "sig_1")(off);
    expect(set.partyB.stampId).toBe("sig_1");
    expect(set.showSignatures).toBe(true);
    expect(set.partyA).toBe(off.partyA);
    const cleared = assignSlot("partyBStamp", "")({ ...set, showSignatures: false });
    expect("stampId" in cleared.partyB).toBe(false);
    expect(cleared.showSignatures).toBe(false);
    expect(assignSlot("partyBStamp", undefined)(set).showSignatures).toBe(true);
  });
});

describe("remembering the contract's images", () => {
  test("matching representative and handover staff take the contract's ids, names compared trimmed and case-blind", () => {
    const { workspace, contract } = setup();
    const profile = workspace.partyAProfiles.find((p) => p.id === contract.partyA.profileId)!;
    const rep = profile.representatives[0];
    const staff = profile.handoverStaff[0];
    expect(rep && staff).toBeTruthy();
    const c: Contract = {
      ...contract,
      partyA: {
        ...contract.partyA,
        representativeName: `  ${rep.fullName.toUpperCase()} `,
        handoverReceiverName: staff.fullName.toLowerCase(),
        signatureId: "sig_rep",
        handoverReceiverSignatureId: "sig_staff",
        stampId: "sig_stamp",
        paymentAccountantSignatureId: "sig_acc",
      },
    };
    const next = rememberedPartyA(c, workspace)!;
    expect(next.id).toBe(profile.id);
    expect(next.representatives[0].signatureId).toBe("sig_rep");
    expect(next.handoverStaff[0].signatureId).toBe("sig_staff");
    expect(next.stampId).toBe("sig_stamp");
    expect(next.representatives.slice(1)).toEqual(profile.representatives.slice(1));
  });

  test("an empty contract id clears the matching person's key instead of storing an empty id", () => {
    const { workspace, contract } = setup();
    const profile = workspace.partyAProfiles[0];
    const rep = profile.representatives[0];
    workspace.partyAProfiles[0] = {
      ...profile,
      stampId: "old_stamp",
      representatives: [{ ...rep, signatureId: "old_sig" }, ...profile.representatives.slice(1)],
    };
    const partyA = { ...contract.partyA, profileId: profile.id, representativeName: rep.fullName, signatureId: "" };
    delete (partyA as { stampId?: string }).stampId;
    const next = rememberedPartyA({ ...contract, partyA }, workspace)!;
    expect("signatureId" in next.representatives[0]).toBe(false);
    expect(next.stampId).toBe("old_stamp");
  });

  test("nobody matching: only the stamp is remembered; an unknown profile id falls back to the default profile", () => {
    const { workspace, contract } = setup();
    const c: Contract = {
      ...contract,
      partyA: { ...contract.partyA, profileId: "nope", representativeName: "Không Ai", handoverReceiverName: "", signatureId: "x", stampId: "st" },
    };
    const next = rememberedPartyA(c, workspace)!;
    const profile = workspace.partyAProfiles.find((p) => p.id === workspace.defaultPartyAId)!;
    expect(next.id).toBe(profile.id);
    expect(next.representatives).toEqual(profile.representatives);
    expect(next.handoverStaff).toEqual(profile.handoverStaff);
    expect(next.stampId).toBe("st");
    expect(rememberedPartyA(c, { ...workspace, partyAProfiles: [] })).toBeUndefined();
  });

  test("the directory entry takes the contract's Party B ids where set and keeps its own otherwise", () => {
    const { workspace, contract } = setup();
    const entry = { ...workspace.partyBDirectory[0], signatureId: "own_sig", stampId: "own_stamp" };
    const directory = [entry, ...workspace.partyBDirectory.slice(1)];
    const b = { ...contract.partyB, profileId: entry.id, stampId: "new_stamp" };
    delete (b as { signatureId?: string }).signatureId;
    const next = rememberedPartyB({ ...contract, partyB: b }, directory, workspace.signatures)!;
    expect(next).toEqual({ ...entry, stampId: "new_stamp" });
    expect(rememberedPartyB({ ...contract, partyB: { ...b, profileId: "" } }, directory, workspace.signatures)).toBeUndefined();
    expect(rememberedPartyB({ ...contract, partyB: { ...b, profileId: "missing" } }, directory, workspace.signatures)).toBeUndefined();
  });

  test("an id naming an image without a picture, or no image, is remembered as no image", () => {
    const { workspace, contract } = setup();
    workspace.signatures.push(image("blank", ""), image("not_a_picture", "data:text/plain;base64,AAAA"));
    const profile = workspace.partyAProfiles.find((p) => p.id === contract.partyA.profileId)!;
    const rep = profile.representatives[0];
    workspace.partyAProfiles = [{ ...profile, stampId: "own_stamp", representatives: [{ ...rep, signatureId: "sig_rep" }] }];
    const partyA = { ...contract.partyA, representativeName: rep.fullName, signatureId: "blank", stampId: "not_a_picture" };
    const a = rememberedPartyA({ ...contract, partyA }, workspace)!;
    expect("signatureId" in a.representatives[0]).toBe(false);
    expect(a.stampId).toBe("own_stamp");

    const entry = { ...workspace.partyBDirectory[0], signatureId: "own_sig", stampId: "own_stamp" };
    const partyB = { ...contract.partyB, profileId: entry.id, signatureId: "deleted", stampId: "blank" };
    expect(rememberedPartyB({ ...contract, partyB }, [entry], workspace.signatures)).toEqual(entry);
  });
});
